// The friends list on the backend, the friends' presence through the chat
// service, and the friends view it fills.

#include <algorithm>

#include "match/game_manager.h"
#include "online/facebook_friends_menu.h"
#include "online/online_services.h"
#include "online/player_name.h"
#include "online/player_records.h"
#include "online/playfab_manager.h"
#include "runtime/log.h"

namespace {

FacebookFriendsMenu* friendsView() { return GameManager::Instance().facebookFriendsMenu; }

// What a player typed as an id: blanks at either end dropped, and never more
// than an id can be.
std::string trimmedId(const std::string& s) {
  auto begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  auto end = s.find_last_not_of(" \t\r\n");
  return s.substr(begin, std::min<std::size_t>(end - begin + 1, 64));
}

void tellView(const std::string& line) {
  if (FacebookFriendsMenu* view = friendsView()) view->showStatus(line);
}

}  // namespace

void PlayFabManager::GetPlayfabFriends() {
  rt::log::info("IND");
  if (!guard(true)) {
    tellView("Friends need the game server: you are playing offline");
    if (FacebookFriendsMenu* view = friendsView()) view->addPlayFabFriends({}, {}, {});
    return;
  }
  std::uint64_t generation = ++friendsGeneration_;
  backend()->getFriends(whileAlive([this, generation](net::Result<proto::backend::FriendsAnswer> r) {
    if (!r.ok()) {
      OnPlayFabError(r.error);
      tellView("The friends list could not be read: " + r.error.message);
      return;
    }
    if (generation != friendsGeneration_) return;  // a newer read is on its way
    const auto& friends = r.value->friends;
    rt::log::info("Friends list Playfab: {}", friends.size());
    GameManager& gm = GameManager::Instance();
    net::ChatClient* chat = OnlineServices::Instance().chat();
    // the watch is replaced, not added to
    if (chat && !gm.friendsIDForStatus.empty()) chat->removeFriends(gm.friendsIDForStatus);
    std::vector<std::string> ids, names;
    for (std::size_t i = 0; i < friends.size(); ++i) {
      const auto& f = friends[i];
      ids.push_back(f.playerId);
      names.emplace_back();
      rt::log::info("Title: {}", f.titleDisplayName);
      // the friend's own records under its id: a display name is the
      // friend's to choose and could name somebody else
      backend()->getUserData(f.playerId, {records::kPlayerName},
                             whileAlive([this, generation, i, id = f.playerId](net::Result<proto::backend::UserDataAnswer> d) {
                               if (!d.ok()) {
                                 rt::log::warn("Data updated error {}", d.error.message);
                                 return;
                               }
                               if (generation != friendsGeneration_) return;
                               auto it = d.value->data.find(records::kPlayerName);
                               if (it == d.value->data.end()) return;
                               std::string name = SanitizePlayerName(it->second.value);
                               rt::log::info("Added {}", name);
                               if (FacebookFriendsMenu* view = friendsView()) view->updateName(static_cast<int>(i), name, id);
                             }));
    }
    gm.friendsIDForStatus = ids;
    if (chat && !ids.empty()) chat->addFriends(ids);
    if (FacebookFriendsMenu* view = friendsView()) {
      view->addPlayFabFriends(ids, names, {});
      view->showFriends();
    }
  }));
}

void PlayFabManager::AddPlayfabFriend(const std::string& typed) {
  std::string id = trimmedId(typed);
  if (id.empty()) {
    tellView("Type your friend's player id");
    return;
  }
  if (!guard(true)) {
    tellView("Friends need the game server: you are playing offline");
    return;
  }
  if (id == PlayFabId) {
    tellView("That is your own id");
    return;
  }
  backend()->addFriend(id, whileAlive([this, id](net::Result<net::Empty> r) {
    if (!r.ok()) {
      rt::log::warn("Error adding friend: {}", r.error.code);
      if (r.error.code == "account_not_found") tellView("No player has the id " + id);
      else if (r.error.code == "already_friends") tellView("You are friends already");
      else if (r.error.code == "invalid_request") tellView("That is not a player id");
      else tellView("The friend could not be added: " + r.error.message);
      return;
    }
    rt::log::info("Added friend successfully");
    tellView("Friend added");
    GetPlayfabFriends();
  }));
}

void PlayFabManager::RemovePlayfabFriend(const std::string& id, std::function<void(bool)> done) {
  rt::log::info("REMOVE CLICK");
  if (!guard(true)) {
    tellView("Friends need the game server: you are playing offline");
    if (done) done(false);
    return;
  }
  backend()->removeFriend(id, whileAlive([id, done = std::move(done)](net::Result<net::Empty> r) {
    if (!r.ok()) {
      rt::log::warn("Error removing friend: {}", r.error.code);
      tellView("The friend could not be removed: " + r.error.message);
      if (done) done(false);
      return;
    }
    rt::log::info("Removed friend successfully");
    GameManager& gm = GameManager::Instance();
    std::erase(gm.friendsIDForStatus, id);
    if (net::ChatClient* chat = OnlineServices::Instance().chat()) chat->removeFriends({id});
    if (done) done(true);
  }));
}

void PlayFabManager::onPresence(const std::string& user, int status) {
  rt::log::info("STATUS UPDATE CHAT!");
  rt::log::info("Status change for: {} to: {}", user, status);
  GameManager& gm = GameManager::Instance();
  auto it = std::find_if(gm.friendsStatuses.begin(), gm.friendsStatuses.end(),
                         [&](const std::vector<std::string>& e) { return !e.empty() && e[0] == user; });
  if (it != gm.friendsStatuses.end()) it->resize(2), (*it)[1] = std::to_string(status);
  else gm.friendsStatuses.push_back({user, std::to_string(status)});
  if (FacebookFriendsMenu* view = friendsView()) view->updateFriendStatus(status, user);
}
