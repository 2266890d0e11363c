#include "online/facebook_friends_menu.h"

#include <algorithm>

#include "match/game_manager.h"
#include "online/playfab_manager.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/scene_document.h"
#include "runtime/ui/button.h"
#include "runtime/ui/input_field.h"
#include "runtime/ui/scroll_rect.h"
#include "runtime/ui/utf8.h"
#include "ui/audio_controller.h"
#include "ui/scene_parts.h"

namespace {

constexpr const char* kReading = "Reading your friends...";
constexpr rt::Color kOnlineGreen{0.25f, 0.85f, 0.35f, 1};
constexpr rt::Color kOfflineRed{0.9f, 0.22f, 0.22f, 1};

rt::GameObject* childOf(rt::GameObject* row, std::string_view name) {
  rt::Transform* t = row ? row->transform().find(name) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

std::string lower(const std::string& s) {
  // letters of any script: compared code point by code point
  std::string out;
  for (char32_t c : rt::utf8::decode(s)) {
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    else if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F)) c += 0x20;
    out += rt::utf8::encode(c);
  }
  return out;
}

}  // namespace

void FacebookFriendsMenu::start() {
  GameManager::Instance().facebookFriendsMenu = this;
  setActive(confirmDialog, false);
  setActive(friendsMenu, false);
}

void FacebookFriendsMenu::onDestroy() {
  GameManager& gm = GameManager::Instance();
  if (gm.facebookFriendsMenu == this) gm.facebookFriendsMenu = nullptr;
}

PlayFabManager* FacebookFriendsMenu::session() const {
  return playFabManager ? playFabManager : GameManager::Instance().playfabManager;
}

void FacebookFriendsMenu::openFriends() {
  AudioController::Play(0);
  showStatus("");
  if (ownIdText) {
    PlayFabManager* s = session();
    ownIdText->setText(s && !s->PlayFabId.empty() ? "Your player id: " + s->PlayFabId : "Your player id: (offline)");
  }
  if (PlayFabManager* s = session()) {
    showStatus(kReading);
    s->GetPlayfabFriends();
  } else {
    addPlayFabFriends({}, {}, {});
    showStatus("Friends need the game server: you are playing offline");
  }
  showFriends();
}

void FacebookFriendsMenu::showStatus(const std::string& line) {
  setText(statusText, line);
}

void FacebookFriendsMenu::addPlayFabFriends(const std::vector<std::string>& ids, const std::vector<std::string>& names,
                                            const std::vector<std::string>&) {
  for (rt::GameObject* row : friendsObjects)
    if (row) gameObject().engine().destroy(*row);
  friendsObjects.clear();
  setActive(friendsMenu, true);
  setActive(mainMenu, false);
  const auto& statuses = GameManager::Instance().friendsStatuses;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    rt::GameObject* row = rt::instantiate(friendPrefab, list ? &list->transform() : nullptr);
    if (!row) continue;
    row->transform().setLocalScale({1, 1, 1});
    std::string name = i < names.size() ? names[i] : std::string();
    setRowName(row, name);
    auto* script = row->getComponent<PlayFabFriendScript>();
    if (script) script->playfabID = ids[i];
    rt::log::info("ADD LISTENER");
    std::string id = ids[i];
    if (rt::GameObject* invite = childOf(row, "InviteFriendButton")) {
      if (auto* b = invite->getComponent<rt::Button>()) {
        b->onClick.removeAllListeners();
        b->onClick.addListener([this, id] { ChallengeFriend(id); });
      }
    }
    if (rt::GameObject* del = childOf(row, "DeleteFriend")) {
      if (auto* b = del->getComponent<rt::Button>()) {
        b->onClick.removeAllListeners();
        b->onClick.addListener([this, id, row] { RemoveFriend(id, rowName(row), row); });
      }
    }
    // no pictures of friends travel in this game: every row shows the default picture
    friendsObjects.push_back(row);
    // the presence known so far; later changes come through updateFriendStatus
    for (const auto& e : statuses)
      if (e.size() == 2 && e[0] == id) {
        int s = 0;
        try {
          s = std::stoi(e[1]);
        } catch (const std::exception&) {
          continue;
        }
        updateFriendStatus(s, id);
      }
    setActive(row, !name.empty());
  }
  if (filterInputField && !filterInputField->text().empty()) FilterFriends();
  if (statusText && statusText->text == kReading) showStatus("");
  refreshEmpty();
}

void FacebookFriendsMenu::setRowName(rt::GameObject* row, const std::string& name) {
  if (rt::GameObject* o = childOf(row, "FriendName"))
    if (auto* t = o->getComponent<rt::Text>()) t->setText(name);
}

std::string FacebookFriendsMenu::rowName(rt::GameObject* row) {
  if (rt::GameObject* o = childOf(row, "FriendName"))
    if (auto* t = o->getComponent<rt::Text>()) return t->text;
  return {};
}

void FacebookFriendsMenu::updateName(int i, const std::string& text, const std::string& id) {
  rt::log::info("{} -- {}", i, friendsObjects.size());
  if (i < 0 || static_cast<std::size_t>(i) >= friendsObjects.size()) return;
  rt::GameObject* row = friendsObjects[static_cast<std::size_t>(i)];
  auto* script = row ? row->getComponent<PlayFabFriendScript>() : nullptr;
  // a name read for an older list never lands on another friend's row
  if (!script || script->playfabID != id) return;
  setRowName(row, text);
  setActive(row, !text.empty());
  if (filterInputField && !filterInputField->text().empty()) FilterFriends();
  refreshEmpty();
}

void FacebookFriendsMenu::updateFriendStatus(int status, const std::string& id) {
  if (status != kOffline && status != kOnline) return;
  for (rt::GameObject* row : friendsObjects) {
    auto* script = row ? row->getComponent<PlayFabFriendScript>() : nullptr;
    if (!script || script->playfabID != id) continue;
    setText(script->statusIndicatorText, status == kOnline ? "Online" : "Offline");
    if (script->statusIndicator) script->statusIndicator->setColor(status == kOnline ? kOnlineGreen : kOfflineRed);
  }
}

void FacebookFriendsMenu::showFriends() {
  setActive(friendsMenu, true);
  setActive(mainMenu, false);
}

void FacebookFriendsMenu::hideFriends() {
  if (filterInputField) filterInputField->setTextWithoutNotify("");
  for (rt::GameObject* row : friendsObjects)
    if (row) gameObject().engine().destroy(*row);
  friendsObjects.clear();
  setActive(confirmDialog, false);
  setActive(friendsMenu, false);
  setActive(mainMenu, true);
}

void FacebookFriendsMenu::FilterFriends() {
  std::string filter = lower(filterInputField ? filterInputField->text() : std::string());
  for (rt::GameObject* row : friendsObjects) {
    if (!row) continue;
    std::string name = rowName(row);
    // a row whose name never came stays hidden
    setActive(row, !name.empty() && lower(name).find(filter) != std::string::npos);
  }
  if (scrollView) scrollView->setNormalizedPosition({0, 1});
  refreshEmpty();
}

void FacebookFriendsMenu::refreshEmpty() {
  bool any = std::any_of(friendsObjects.begin(), friendsObjects.end(),
                         [](rt::GameObject* r) { return r && r->activeSelf(); });
  setActive(emptyText, !any);
}

void FacebookFriendsMenu::ChallengeFriend(const std::string& id) {
  AudioController::Play(0);
  hideFriends();
  GameManager& gm = GameManager::Instance();
  gm.inviteFriendActivated = true;
  gm.challengedFriendID = id;
  for (const rt::PersistentCall& call : onChallenge) rt::UiActions::invoke(call, rt::Json());
}

void FacebookFriendsMenu::RemoveFriend(const std::string& id, const std::string& name, rt::GameObject* row) {
  rt::log::info("click");
  AudioController::Play(0);
  setText(confirmDialogText, "Remove " + name + " from your friends?");
  if (confirmDialogButton) {
    confirmDialogButton->onClick.removeAllListeners();
    confirmDialogButton->onClick.addListener([this, id, row] { removeFriendRequest(id, row); });
  }
  setActive(confirmDialog, true);
}

void FacebookFriendsMenu::hideConfirmDialog() {
  AudioController::Play(0);
  setActive(confirmDialog, false);
}

void FacebookFriendsMenu::removeFriendRequest(const std::string& id, rt::GameObject*) {
  setActive(confirmDialog, false);
  PlayFabManager* s = session();
  if (!s) return;
  s->RemovePlayfabFriend(id, [id](bool removed) {
    // the view may have gone with its scene while the backend answered
    FacebookFriendsMenu* view = GameManager::Instance().facebookFriendsMenu;
    if (removed && view) view->friendRemoved(id);
  });
}

void FacebookFriendsMenu::friendRemoved(const std::string& id) {
  // the row is looked up again: the list may have been read anew meanwhile
  for (rt::GameObject* r : friendsObjects) {
    auto* script = r ? r->getComponent<PlayFabFriendScript>() : nullptr;
    if (script && script->playfabID == id) setActive(r, false);
  }
  showStatus("Friend removed");
  refreshEmpty();
}

void FacebookFriendsMenu::addFriendById() {
  AudioController::Play(0);
  std::string typed = addFriendField ? addFriendField->text() : std::string();
  PlayFabManager* s = session();
  if (!s) {
    showStatus("Friends need the game server: you are playing offline");
    return;
  }
  if (addFriendField) addFriendField->setTextWithoutNotify("");
  s->AddPlayfabFriend(typed);
}

void FacebookFriendsMenu::importSocialFriends() {
  AudioController::Play(0);
  showStatus("Social friends are not available in this version");
}
