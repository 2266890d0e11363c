#include "online_challenge_autoplay.h"

#include <ostream>

#include <nlohmann/json.hpp>

#include "economy/data_manager.h"
#include "match/game_manager.h"
#include "online/control_avatars.h"
#include "online/facebook_friends_menu.h"
#include "online/photon_chat_listener.h"
#include "online/playfab_manager.h"
#include "online_autoplay_command.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/text.h"
#include "runtime/ui/button.h"
#include "runtime/ui/input_field.h"
#include "ui/selected_table_button.h"

namespace {

constexpr const char* kFriendsButton = "Canvas/Lobby/MainPanel/Friends";
constexpr const char* kAddButton = "FriendsCanvas/FriendsMenu/Panel/Side/Add";
// game seconds: a friend who is not online by then is not coming
constexpr double kFriendOnlineSeconds = 60;
// the friend's answer to our invitation
constexpr double kAnswerSeconds = 60;
// an invitation to wait for: as long as a player would sit in the menu
constexpr double kInvitationSeconds = 600;

// A button as a player's tap reaches it: only while shown and interactable.
bool press(rt::GameObject* o) {
  auto* b = o && o->activeInHierarchy() ? o->getComponent<rt::Button>() : nullptr;
  if (!b || !b->isInteractable()) return false;
  b->onClick.invoke();
  return true;
}

bool press(rt::Engine& engine, const char* path) { return press(engine.find(path)); }

PlayFabFriendScript* rowOf(const std::string& id) {
  FacebookFriendsMenu* view = GameManager::Instance().facebookFriendsMenu;
  if (!view) return nullptr;
  for (rt::GameObject* r : view->friendsObjects)
    if (auto* s = r ? r->getComponent<PlayFabFriendScript>() : nullptr; s && s->playfabID == id) return s;
  return nullptr;
}

bool rowOnline(PlayFabFriendScript* row) {
  return row && row->gameObject().activeInHierarchy() && row->statusIndicatorText &&
         row->statusIndicatorText->text == "Online";
}

PhotonChatListener* dialog() {
  rt::GameObject* o = GameManager::Instance().invitationDialog;
  return o ? o->getComponent<PhotonChatListener>() : nullptr;
}

// The dialog asks us to answer (an invitation, or the friend's acceptance of ours).
bool dialogAsks(const std::string& from) {
  PhotonChatListener* d = dialog();
  return d && d->shown() && d->acceptButton && d->acceptButton->activeInHierarchy() && !d->type.empty() &&
         (from.empty() || d->senderID == from);
}

// The dialog says the challenge is over (a refusal or a notice with only OK).
bool dialogEnds() {
  PhotonChatListener* d = dialog();
  return d && d->shown() && d->type.empty() && d->okButton && d->okButton->activeInHierarchy();
}

std::string dialogText() {
  PhotonChatListener* d = dialog();
  return d && d->text ? d->text->text : std::string();
}

bool matchingUp() {
  ControlAvatars* screen = GameManager::Instance().controlAvatars;
  return screen && screen->shown();
}

// Answers every dialog that asks (from the friend, or anyone when "") with
// ACCEPT until the matching screen the answer opens is up; a refusal or a
// notice ends it. A newer invitation may replace the one answered (two
// friends who asked each other at once): that one is answered too.
std::string acceptUntilMatching(rt::Engine& engine, const std::string& from, double seconds, std::int32_t& stake) {
  std::string failed;
  bool up = runOnlineFramesUntil(engine, seconds, [&] {
    if (matchingUp()) return true;
    if (dialogAsks(from)) {
      rt::log::info("challenge autoplay: accepting \"{}\"", dialogText());
      if (!press(dialog()->acceptButton)) failed = "the invitation dialog's ACCEPT could not be pressed";
    } else if (dialogEnds()) {
      failed = "the challenge ended: " + dialogText();
    }
    return !failed.empty();
  });
  if (!failed.empty()) return failed;
  if (!up) return "no match within " + std::to_string(static_cast<int>(seconds)) + " s";
  PlayFabManager* s = GameManager::Instance().playfabManager;
  stake = s ? s->challengeStake() : 0;
  return {};
}

std::string challengeFriend(rt::Engine& engine, const ChallengeAutoplay& how, int match, std::int32_t& stake,
                            std::ostream& out) {
  GameManager& gm = GameManager::Instance();
  // the invitation dialog may hold an invitation from the friend already
  // (both asked at once): answering it is the challenge
  if (dialogAsks(how.friendId)) return acceptUntilMatching(engine, how.friendId, kAnswerSeconds, stake);
  if (!press(engine, kFriendsButton)) return "the menu's FRIENDS button is not there";
  FacebookFriendsMenu* view = gm.facebookFriendsMenu;
  if (!view || !runOnlineFramesUntil(engine, 10, [&] { return view->friendsMenu && view->friendsMenu->activeInHierarchy(); }))
    return "the friends view did not open";
  runOnlineFramesUntil(engine, 10, [&] { return !view->statusText || view->statusText->text.rfind("Reading", 0) != 0; });
  if (!rowOf(how.friendId)) {
    if (!view->addFriendField) return "the friends view has no field for a player id";
    view->addFriendField->setText(how.friendId);
    if (!press(engine, kAddButton)) return "the friends view's ADD FRIEND could not be pressed";
  }
  out << nlohmann::ordered_json{{"match", match}, {"me", gm.playfabManager->PlayFabId}, {"waiting", "friend"},
                                {"friend", how.friendId}}
             .dump()
      << std::endl;
  if (!runOnlineFramesUntil(engine, kFriendOnlineSeconds, [&] { return rowOnline(rowOf(how.friendId)) || dialogAsks(how.friendId); })) {
    std::string status = view->statusText ? view->statusText->text : std::string();
    return "the friend " + how.friendId + " did not show online (" + status + ")";
  }
  if (dialogAsks(how.friendId)) {
    press(engine.find("FriendsCanvas/FriendsMenu/Panel/Back"));
    return acceptUntilMatching(engine, how.friendId, kAnswerSeconds, stake);
  }
  rt::GameObject* invite = nullptr;
  if (rt::Transform* t = rowOf(how.friendId)->gameObject().transform().find("InviteFriendButton")) invite = &t->gameObject();
  if (!press(invite)) return "the friend's CHALLENGE could not be pressed";
  if (!gm.inviteFriendActivated) return "the challenge did not open the table lobby";
  SelectedTabluButtonClicked* button = nullptr;
  for (const auto& o : engine.objects()) {
    auto* b = o->destroyed() ? nullptr : o->getComponent<SelectedTabluButtonClicked>();
    if (b && b->tableNumber == how.table) button = b;
  }
  if (!button) return "the table lobby has no table " + std::to_string(how.table);
  // the lobby slides in as a player would see it
  runOnlineFramesUntil(engine, 1.5, [] { return false; });
  if (!button->affordable(DataManager::Instance().GoldHave())) return "the player cannot afford the table";
  button->startGame();
  return acceptUntilMatching(engine, how.friendId, kAnswerSeconds, stake);
}

std::string awaitInvitation(rt::Engine& engine, int match, std::int32_t& stake, std::ostream& out) {
  out << nlohmann::ordered_json{{"match", match}, {"me", GameManager::Instance().playfabManager->PlayFabId},
                                {"waiting", "invitation"}}
             .dump()
      << std::endl;
  return acceptUntilMatching(engine, {}, kInvitationSeconds, stake);
}

}  // namespace

std::string startChallengeSeat(rt::Engine& engine, const ChallengeAutoplay& how, int match, std::int32_t& stake,
                               std::ostream& out) {
  if (!GameManager::Instance().playfabManager) return "no online session";
  return how.friendId.empty() ? awaitInvitation(engine, match, stake, out)
                              : challengeFriend(engine, how, match, stake, out);
}
