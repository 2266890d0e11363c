#pragma once
// The game in its menu, logged in with its chat connected, against a real
// server; other players are FriendPeers the test speaks for.

#include <functional>
#include <string>

#include "friends_peer.h"
#include "online/facebook_friends_menu.h"
#include "online/playfab_manager.h"
#include "runtime/render/image.h"
#include "session_fixture.h"

constexpr const char* kFriendsButton = "Canvas/Lobby/MainPanel/Friends";
constexpr const char* kPanel = "FriendsCanvas/FriendsMenu/Panel";
constexpr const char* kAddField = "FriendsCanvas/FriendsMenu/Panel/Side/AddField";
constexpr const char* kAddButton = "FriendsCanvas/FriendsMenu/Panel/Side/Add";
constexpr const char* kStatus = "FriendsCanvas/FriendsMenu/Panel/Side/Status";
constexpr const char* kFilter = "FriendsCanvas/FriendsMenu/Panel/Side/Filter";

class Friends : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    ASSERT_TRUE(reachMenuLoggedIn());
    ASSERT_TRUE(runUntil([&] { return chatReady(); }, 5));
    engine->runFrames(30);  // the menu settles
  }
  bool chatReady() {
    net::ChatClient* chat = OnlineServices::Instance().chat();
    return chat && chat->connected();
  }
  bool runWith(FriendPeer& peer, const std::function<bool()>& done, float seconds = 5) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
      peer.poll();
      engine->runFrame();
    }
    return done();
  }
  FacebookFriendsMenu& view() { return *gm().facebookFriendsMenu; }
  PlayFabFriendScript* row(const std::string& id) {
    for (rt::GameObject* r : view().friendsObjects)
      if (auto* s = r ? r->getComponent<PlayFabFriendScript>() : nullptr; s && s->playfabID == id) return s;
    return nullptr;
  }
  std::string presenceOf(const std::string& id) {
    PlayFabFriendScript* r = row(id);
    return r && r->statusIndicatorText ? r->statusIndicatorText->text : std::string("(no row)");
  }
  bool rowShown(const std::string& id) {
    PlayFabFriendScript* r = row(id);
    return r && r->gameObject().activeInHierarchy();
  }
  void tapObject(rt::GameObject& o) {
    rt::Vec2 c = o.getComponent<rt::RectTransform>()->screenRect().center();
    script->tap(c.x, c.y);
    script->run(1);
  }
  void addById(const std::string& id) {
    type(kAddField, id);
    tap(kAddButton);
  }
};

/// The same with Rosa, another player, online in the chat.
class FriendsWithPeer : public Friends {
 protected:
  void SetUp() override {
    Friends::SetUp();
    if (HasFatalFailure()) return;
    peer = std::make_unique<FriendPeer>(server.port(), "Rosa");
    peer->goOnline();
    ASSERT_TRUE(runWith(*peer, [&] { return peer->chat->connected(); }));
  }
  bool run(const std::function<bool()>& done, float seconds = 5) { return runWith(*peer, done, seconds); }
  std::unique_ptr<FriendPeer> peer;
};
