/*
 * Runs the two kinds of pack in the shop: coin packs bought through the purchase controller and
 * chat packs bought with gold. ChatShopList builds one item per chat name, and fillData must run
 * on each before its button is used, since buyChat relies on the index and price stored there.
 * Chat purchases report the gold change through the notifications of CueInShopController.
 */
#include "economy/shop_packs.h"

#include "button_look.h"
#include "economy/cue_shop.h"
#include "economy/data_manager.h"
#include "economy/iap_controller.h"
#include "economy/shop_items.h"
#include "economy/tell_player.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/text.h"
#include "runtime/scene_document.h"
#include "runtime/ui/button.h"
#include "ui/scene_parts.h"

// ---------------------------------------------------------------- coin packs

void BuyItemControl::start() { update(); }

void BuyItemControl::update() {
  // The product is asked for on each update until the store knows it; priced_ then ends the
  // polling.
  if (priced_) return;
  // the store answers a frame or more after the start; until then the designed text stays
  IAPController* iap = GameManager::Instance().IAPControl;
  if (const StoreProduct* product = iap ? iap->ProductOfPack(index) : nullptr) {
    setText(priceText, product->localizedPrice);
    priced_ = true;
  }
}

void BuyItemControl::buyItem() {
  if (IAPController* iap = GameManager::Instance().IAPControl) iap->OnPurchaseClicked(index);
  else rt::log::warn("shop: no purchase controller; pack {} cannot be bought", index);
}

// ---------------------------------------------------------------- chat packs

std::string ChatShopController::GroupedPrice(int price) {
  std::string digits = std::to_string(price);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in wherever the number of digits left is a multiple of three: 12500 has 5
    // digits, so at i = 2 three are left and the result is "12 500".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

void ChatShopController::fillData(int i) {
  const auto& names = StaticStrings::chatNames;
  if (i < 0 || static_cast<std::size_t>(i) >= names.size()) return;
  auto k = static_cast<std::size_t>(i);
  index = i;
  price = StaticStrings::chatPrices[k];
  setText(priceText, GroupedPrice(price));
  setText(chatName, names[k]);
  const auto& messages = StaticStrings::chatMessagesExtended[k];
  for (std::size_t j = 0; j < bubbles.size(); ++j) {
    rt::GameObject* bubble = bubbles[j];
    if (!bubble) continue;
    // Bubbles beyond the pack's messages are hidden; messages beyond the bubbles are not shown.
    bubble->setActive(j < messages.size());
    if (j < messages.size()) setText(bubble->getComponentInChildren<rt::Text>(true), messages[j]);
  }
  const std::string& owned = GameManager::Instance().ownedChats;
  rt::log::info("OWNED: {}", owned);
  bool isOwned = DataManager::Instance().IsOwnedChat(i);
  ShowButtonEnabled(button, !isOwned);
  if (isOwned) setText(buttonText, ownedText);
}

void ChatShopController::buyChat() {
  ShopResult r = CueShop::BuyChatPack(index);
  if (r == ShopResult::NotEnoughGold) {
    TellPlayer(StaticStrings::noEnoughGold);
    return;
  }
  // AlreadyOwned goes on to the owned look without raising a gold change, so a stale button
  // corrects itself; other failures leave the button as it is.
  if (r != ShopResult::Done && r != ShopResult::AlreadyOwned) return;
  if (r == ShopResult::Done) {
    CueInShopController::OnEffectCurencyRunningUp.Raise(NameCurrency::GOLD, -price);
    CueInShopController::OnUpdateGold.Raise(DataManager::Instance().GoldHave());
  }
  ShowButtonEnabled(button, false);
  setText(buttonText, ownedText);
}

void ChatShopList::start() {
  // AddChatBubbles fills packs_, so once packs exist another start does not build them again.
  if (packs_.empty()) AddChatBubbles();
}

void ChatShopList::AddChatBubbles() {
  rt::Transform* under = parent ? &parent->transform() : &transform();
  for (std::size_t i = 0; i < StaticStrings::chatNames.size(); ++i) {
    rt::GameObject* made = rt::instantiate(packTemplate, under);
    auto* pack = made ? made->getComponent<ChatShopController>() : nullptr;
    if (!pack) {
      rt::log::error("shop: the chat pack template {} cannot be made", packTemplate.name);
      return;
    }
    made->setName("Pack" + std::to_string(i));
    pack->fillData(static_cast<int>(i));
    made->transform().setLocalScale({1, 1, 1});
    if (pack->button) {
      // Listeners that came with the template are cleared, so one press makes one purchase
      // attempt. The handler holds a plain pointer to the pack that owns the button.
      pack->button->onClick.removeAllListeners();
      pack->button->onClick.addListener([pack] { pack->buyChat(); });
    }
    packs_.push_back(pack);
  }
}
