/*
 * Runs the shop screen with its five tabs. awake collects the shop items under this object into a
 * map by cue index, and SetState then moves the items a cue tab needs into its scroll content,
 * refreshes them and shows the chosen panel. Normal and collection cues have fixed lists, while
 * the My Cue tab follows the profile's owned list. Balances are written on start and by the update
 * methods, and a notification starts the running number effect.
 */
#include "economy/shop_controller.h"

#include <charconv>

#include "economy/data_manager.h"
#include "economy/gold_format.h"
#include "economy/shop_items.h"
#include "runtime/game_object.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/scroll_rect.h"
#include "ui/scene_parts.h"

namespace {

// Every shop item below the object, hidden ones included.
void gatherItems(rt::Transform& t, std::vector<ShopItem*>& out) {
  for (auto* item : t.gameObject().getComponents<ShopItem>()) out.push_back(item);
  for (rt::Transform* c : t.children()) gatherItems(*c, out);
}

// The owned-cue list's indexes in its order ('0';'3';'5' -> 0, 3, 5).
std::vector<std::int32_t> ownedIndexes(const std::string& list) {
  std::vector<std::int32_t> out;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(';', start);
    std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::erase(entry, '\'');
    std::int32_t n = 0;
    auto [p, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), n);
    // The whole entry must be a number once its quotes are gone; an empty or malformed one is
    // skipped.
    if (ec == std::errc() && p == entry.data() + entry.size()) out.push_back(n);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

void ShopController::awake() {
  std::vector<ShopItem*> items;
  gatherItems(transform(), items);
  for (ShopItem* item : items) {
    item->_shop = this;
    Register(item->IndexCue, item->gameObject());
  }
}

void ShopController::start() {
  DataManager& profile = DataManager::Instance();
  UpdateGoldShop(profile.GoldHave());
  UpdateGemShop(profile.GemHave());
  // Lays out the initial tab, which relies on the items registered in awake.
  SetState(state);
}

void ShopController::onEnable() {
  effectSub_.Join(CueInShopController::OnEffectCurencyRunningUp,
                  [this](NameCurrency name, std::int32_t amount) { _EffectCurrencyRunningUp(name, amount); });
}

void ShopController::onDisable() { effectSub_.Leave(); }

// emplace keeps the first item if an index is registered twice.
void ShopController::Register(std::int32_t index, rt::GameObject& item) { DictPrefabsToClone.emplace(index, &item); }

void ShopController::OnButtonClick(int index) { SetState(static_cast<ShopState>(index)); }

void ShopController::SetState(ShopState s) {
  state = s;
  // Both arrays follow the ShopState order, as the chosen value indexes them.
  rt::GameObject* managers[] = {_normalManager, _collectionManager, _myCueManager, _coinsManager, _chatManager};
  rt::GameObject* buttons[] = {_normalButton, _collectionButton, _myCueButton, _coinsButton, _chatButton};
  auto chosen = static_cast<int>(s);
  if (chosen < 0 || chosen > 4) return;
  switch (s) {
    case ShopState::Normal: placeItems(_contentOfNormal, {0, 1, 2, 3, 4}, kNormalFirstY); break;
    case ShopState::Collection: placeItems(_contentOfCollection, {5, 6, 7, 8}, kCollectionFirstY); break;
    case ShopState::MyCue: {
      std::vector<std::int32_t> owned = ownedIndexes(DataManager::Instance().OwnedCue());
      auto count = static_cast<float>(owned.size());
      if (_contentOfMyCue) {
        rt::Vec2 size = _contentOfMyCue->size();
        // The content height grows with the number of owned cues, one row height for each.
        _contentOfMyCue->setSize({size.x, count * kMyCueRowHeight});
      }
      // From three cues on, the start depends on the content height: 4 cues begin at 2 *
      // kMyCueRowHeight - 157.5. Fewer use a fixed start.
      float first = owned.size() < 3 ? kMyCueFewFirstY : count * kMyCueRowHeight * 0.5f - 125.0f - 32.5f;
      placeItems(_contentOfMyCue, owned, first);
      break;
    }
    // These tabs have no cue items to place, so just their panels and buttons are switched.
    case ShopState::Coins:
    case ShopState::Chat: break;
  }
  for (int i = 0; i < 5; ++i) {
    setActive(managers[i], i == chosen);
    lookOfTab(buttons[i], i == chosen);
  }
  for (rt::RectTransform* content : {_contentOfNormal, _contentOfCollection, _contentOfMyCue}) scrollToTop(content);
}

// Items are moved, not copied: an owned cue taken into My Cue leaves its former tab until that tab
// is chosen and places it again. An index without an item is skipped and leaves no gap, because y
// advances only after a placement.
void ShopController::placeItems(rt::RectTransform* content, const std::vector<std::int32_t>& cues, float firstY) {
  if (!content) return;
  float y = firstY;
  for (std::int32_t index : cues) {
    auto it = DictPrefabsToClone.find(index);
    if (it == DictPrefabsToClone.end() || !it->second) continue;
    rt::GameObject& item = *it->second;
    item.transform().setParent(&content->transform(), false);
    if (auto* r = item.getComponent<rt::RectTransform>()) r->setAnchoredPosition({r->anchoredPosition().x, y});
    if (auto* shopItem = item.getComponent<ShopItem>()) shopItem->Refresh();
    y += kStepY;
  }
}

void ShopController::scrollToTop(rt::RectTransform* content) {
  rt::GameObject* holder = content && content->transform().parent() ? &content->transform().parent()->gameObject() : nullptr;
  if (auto* scroll = holder ? holder->getComponent<rt::ScrollRect>() : nullptr) {
    // Stopping first keeps leftover motion from carrying the view away from the top, position 1.
    scroll->stopMovement();
    scroll->setVerticalNormalizedPosition(1);
  }
}

void ShopController::lookOfTab(rt::GameObject* button, bool chosen) {
  if (!button) return;
  // A tab not chosen is scaled in height, and its children get the inverse: with a factor of 0.8
  // they scale by 1.25, giving 1 again.
  button->transform().setLocalScale(chosen ? rt::Vec3{1, 1, 1} : rt::Vec3{1, kTabShrink, 1});
  // the children keep their own look on a shrunk tab
  for (rt::Transform* c : button->transform().children())
    c->setLocalScale(chosen ? rt::Vec3{1, 1, 1} : rt::Vec3{1, 1 / kTabShrink, 1});
  // Sprite 1 is the chosen look, 0 the other; fewer than two sprites leave the image alone.
  if (auto* image = button->getComponent<rt::Image>(); image && ButtonSprite.size() >= 2)
    image->sprite = ButtonSprite[chosen ? 1 : 0];
}

// Covers the items of the other tabs too, since the map holds them whatever tab they sit in.
void ShopController::RefreshItems() {
  for (auto& [index, item] : DictPrefabsToClone) {
    if (auto* shopItem = item ? item->getComponent<ShopItem>() : nullptr) shopItem->Refresh();
  }
}

void ShopController::UpdateGoldShop(std::uint64_t gold) {
  if (_goldHaveShop) _goldHaveShop->setText(GoldFormatUtils::GoldFormat(gold));
}

void ShopController::UpdateGemShop(std::uint64_t gem) {
  if (_gemHaveShop) _gemHaveShop->setText(std::to_string(gem));
}

void ShopController::_EffectCurrencyRunningUp(NameCurrency name, std::int32_t amount) {
  // Other currencies have no balance text here and start no effect.
  rt::Text* balance = name == NameCurrency::GEM ? _gemHaveShop : name == NameCurrency::GOLD ? _goldHaveShop : nullptr;
  if (!balance || !_textEffect) return;
  GoldController::Instance().EffectGoldRunningUp(balance->gameObject(), *_textEffect, name, amount,
                                                 GoldController::TimeUpdate);
}
