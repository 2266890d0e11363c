#pragma once
// The cue shop, one of the menu's lobbies: tabs of normal cues, collection
// cues and the player's own cues (the items move into the tab shown), the
// coin packs and the quick-chat packs, and the balance texts with their
// rising labels.

#include <cstdint>
#include <map>
#include <vector>

#include "core/notification.h"
#include "economy/currency.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class GameObject;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace rt

/// The tabs: the three of cues, then the coin packs and the chat packs.
enum class ShopState : std::int32_t { Normal = 0, Collection = 1, MyCue = 2, Coins = 3, Chat = 4 };

class ShopController : public rt::Behaviour {
 public:
  // where the items of a tab sit in its content: the first at kFirstY, then kStepY apart
  static constexpr float kNormalFirstY = 555.0f;
  static constexpr float kCollectionFirstY = 412.5f;
  static constexpr float kStepY = -280.0f;
  static constexpr float kMyCueRowHeight = 285.0f;
  static constexpr float kMyCueFewFirstY = 251.0f;
  static constexpr float kTabShrink = 0.8f;

  rt::GameObject* _normalButton = nullptr;
  rt::GameObject* _collectionButton = nullptr;
  rt::GameObject* _myCueButton = nullptr;
  rt::GameObject* _coinsButton = nullptr;
  rt::GameObject* _chatButton = nullptr;
  rt::GameObject* _normalManager = nullptr;
  rt::GameObject* _collectionManager = nullptr;
  rt::GameObject* _myCueManager = nullptr;
  rt::GameObject* _coinsManager = nullptr;
  rt::GameObject* _chatManager = nullptr;
  rt::RectTransform* _contentOfNormal = nullptr;
  rt::RectTransform* _contentOfCollection = nullptr;
  rt::RectTransform* _contentOfMyCue = nullptr;
  rt::Text* _goldHaveShop = nullptr;
  rt::Text* _gemHaveShop = nullptr;
  /// The rising label of a purchase.
  rt::Text* _textEffect = nullptr;
  /// Tab pictures: 0 not chosen, 1 chosen.
  std::vector<rt::AssetRef> ButtonSprite;
  /// The item register: cue index -> the item's object.
  std::map<std::int32_t, rt::GameObject*> DictPrefabsToClone;
  ShopState state = ShopState::Normal;

  const char* typeName() const override { return "ShopController"; }

  /// Tab buttons: SetState(index).
  void OnButtonClick(int index);
  void SetState(ShopState shopState);
  void UpdateGoldShop(std::uint64_t gold);
  void UpdateGemShop(std::uint64_t gem);
  /// Adds the item under its cue index unless one is there already.
  void Register(std::int32_t index, rt::GameObject& item);
  /// Every item shows the profile as it is now (the cue in use changed).
  void RefreshItems();

 protected:
  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void _EffectCurrencyRunningUp(NameCurrency name, std::int32_t amount);
  void placeItems(rt::RectTransform* content, const std::vector<std::int32_t>& cues, float firstY);
  void lookOfTab(rt::GameObject* button, bool chosen);
  void scrollToTop(rt::RectTransform* content);

  Subscription<NameCurrency, std::int32_t> effectSub_;
};
