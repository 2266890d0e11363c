#pragma once
// The shop's packs: coin packs sold by the store (BuyItemControl), and
// quick-chat packs bought with gold (ChatShopController, one per pack, made
// by ChatShopList from a template).

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class Button;
class GameObject;
class Text;
}  // namespace rt

class BuyItemControl : public rt::Behaviour {
 public:
  /// The pack, 1-5.
  int index = 1;
  rt::Text* priceText = nullptr;

  const char* typeName() const override { return "BuyItemControl"; }
  /// Starts the store purchase of the pack.
  void buyItem();

 protected:
  void start() override;
  void update() override;

 private:
  bool priced_ = false;
};

class ChatShopController : public rt::Behaviour {
 public:
  rt::Text* priceText = nullptr;
  rt::Text* chatName = nullptr;
  rt::Button* button = nullptr;
  rt::Text* buttonText = nullptr;
  int price = 0;
  int index = 0;
  /// Six message bubbles (their objects; the text is a child).
  std::vector<rt::GameObject*> bubbles;
  std::string ownedText = "OWNED";

  const char* typeName() const override { return "ChatShopController"; }
  /// Shows pack i: its name, price, messages, and whether it is owned.
  void fillData(int i);
  /// Buys the pack for its gold (offline too).
  void buyChat();
  /// The price with thousands grouped by single spaces (100000 -> "100 000").
  static std::string GroupedPrice(int price);
};

/// Makes one pack from the template per entry of the chat table, under `parent`.
class ChatShopList : public rt::Behaviour {
 public:
  rt::TemplateRef packTemplate{"templates/chat_pack.json"};
  rt::GameObject* parent = nullptr;

  const char* typeName() const override { return "ChatShopList"; }
  void AddChatBubbles();
  const std::vector<ChatShopController*>& packs() const { return packs_; }

 protected:
  void start() override;

 private:
  std::vector<ChatShopController*> packs_;
};
