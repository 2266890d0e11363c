// Quick matches: a random open room at the player's stake, or a new one when
// none is open; the opponent looked up in the backend; the two devices'
// information, cues and rack exchanged; the start in step; and the other
// player leaving.

#include <algorithm>

#include "economy/data_manager.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "online/control_avatars.h"
#include "online/online_services.h"
#include "online/player_name.h"
#include "online/player_records.h"
#include "online/playfab_manager.h"
#include "runtime/engine.h"
#include "runtime/log.h"

namespace {

// The two keys appear in the random search, in the options of a new room and in the scan of the
// room list. The three must agree, or players at one stake will not find each other.
constexpr const char* kPayout = "payout";
constexpr const char* kIsAvailable = "isAvailable";
constexpr int kRoomSize = 2;
constexpr const char* kGameScene = "Game";

// May be null, so callers test the result or go through inRoom first.
net::RoomClient* roomClient() { return OnlineServices::Instance().room(); }

ControlAvatars* matchingScreen() { return GameManager::Instance().controlAvatars; }

void setBackButton(bool shown) {
  if (rt::GameObject* back = GameManager::Instance().backButtonMatchPlayers) back->setActive(shown);
}

}  // namespace

void PlayFabManager::hookRooms() {
  OnlineServices& s = OnlineServices::Instance();
  // The order of this list is what unhookRooms relies on: each position there belongs to one
  // notification. A new subscription must be added at the same place in both, and the count there
  // raised.
  roomSubs_ = {
      s.OnCreatedRoom.Subscribe(whileAlive([this](const std::string& n) { onCreatedRoom(n); })),
      s.OnJoinedRoom.Subscribe(whileAlive([this](const proto::rt::RoomInfo& r) { onJoinedRoom(r); })),
      s.OnJoinRandomFailed.Subscribe(whileAlive([this](const net::Error& e) { onJoinRandomFailed(e); })),
      s.OnJoinRoomFailed.Subscribe(whileAlive([this](const net::Error& e) { onJoinRoomFailed(e); })),
      s.OnLeftRoom.Subscribe(whileAlive([this] { onLeftRoom(); })),
      s.OnPlayerJoined.Subscribe(whileAlive([this](const proto::rt::Player& p) { onPlayerJoined(p); })),
      s.OnPlayerLeft.Subscribe(whileAlive([this](const proto::rt::Player& p, bool d) { onPlayerLeft(p, d); })),
      s.OnRoomList.Subscribe(whileAlive([this](const proto::Json& rooms) { onRoomList(rooms); })),
  };
}

void PlayFabManager::unhookRooms() {
  OnlineServices& s = OnlineServices::Instance();
  // Any other size means the rooms were never hooked or are unhooked already, and indexing the
  // list would run past its end.
  if (roomSubs_.size() != 8) return;
  s.OnCreatedRoom.Unsubscribe(roomSubs_[0]);
  s.OnJoinedRoom.Unsubscribe(roomSubs_[1]);
  s.OnJoinRandomFailed.Unsubscribe(roomSubs_[2]);
  s.OnJoinRoomFailed.Unsubscribe(roomSubs_[3]);
  s.OnLeftRoom.Unsubscribe(roomSubs_[4]);
  s.OnPlayerJoined.Unsubscribe(roomSubs_[5]);
  s.OnPlayerLeft.Unsubscribe(roomSubs_[6]);
  s.OnRoomList.Unsubscribe(roomSubs_[7]);
  roomSubs_.clear();
}

bool PlayFabManager::inRoom() const {
  net::RoomClient* room = roomClient();
  return room && room->connected() && room->inRoom();
}

int PlayFabManager::playersInRoom() const {
  // otherPlayers leaves out this device, hence the one added. Outside a room the answer is 0, not
  // 1.
  return inRoom() ? static_cast<int>(roomClient()->otherPlayers().size()) + 1 : 0;
}

std::string PlayFabManager::opponentId() const {
  if (!inRoom()) return {};
  auto others = roomClient()->otherPlayers();
  // A room holds two players, so the first of the others is the opponent. While the owner waits
  // alone the result is empty.
  return others.empty() ? std::string() : others.front().name;
}

// Gives -1 outside a room, and also when the property is missing or not a whole number, so -1 must
// not be read as a stake.
int PlayFabManager::roomPayout() const {
  if (!inRoom()) return -1;
  const proto::Json& p = roomClient()->room().properties;
  auto it = p.find(kPayout);
  return it != p.end() && it->is_number_integer() ? it->get<int>() : -1;
}

// Judged by the scene alone, so a match against the computer counts too.
bool PlayFabManager::matchRunning() const { return gameObject().engine().activeSceneName() == kGameScene; }

void PlayFabManager::leaveRoom() {
  if (net::RoomClient* room = roomClient(); room && room->inRoom()) room->leaveRoom();
}

// The entry to a search, used again after a failed join. It leads to onJoinedRoom, or by way of
// onJoinRandomFailed to a room of one's own.
void PlayFabManager::JoinRoomAndStartGame() {
  net::RoomClient* room = roomClient();
  if (!room || !room->connected() || !LoggedIn()) {
    // the computer takes the seat when the search times out
    rt::log::info("matchmaking: no room service; the computer comes after the search time");
    return;
  }
  if (!isInMaster) {
    isInMaster = true;
    rt::log::info("matchmaking: on the room service");
  }
  // The lobby is asked for while the flag is unset, so repeated searches do not join it again.
  if (!isInLobby) {
    room->joinLobby();
    isInLobby = true;
    rt::log::info("OnJoinedLobby");
  }
  // A player who already sits in a room keeps it; a second search is not started on top.
  if (room->inRoom()) return;
  GameManager& gm = GameManager::Instance();
  // Marks the coming onJoinedRoom as the answer to this search. Without it the join would be taken
  // for one made elsewhere and ignored.
  joinPending_ = true;
  // A room matches when its stake equals this player's and it is still marked available: a search
  // at 500 passes over an open room at 1000.
  room->joinRandomRoom(proto::Json{{kPayout, gm.payoutCoins}, {kIsAvailable, true}}, kRoomSize);
}

void PlayFabManager::onJoinRandomFailed(const net::Error& error) {
  joinPending_ = false;
  rt::log::info("matchmaking: no open room at the stake ({}); making one in 1 s", error.code);
  invoke(&PlayFabManager::_CreateRoomWhenJoinFailed, 1.0f);
}

void PlayFabManager::_CreateRoomWhenJoinFailed() {
  net::RoomClient* room = roomClient();
  ControlAvatars* screen = matchingScreen();
  // the player cancelled, or the computer has the seat by now
  if (!room || !room->connected() || room->inRoom() || !screen || !screen->shown() || screen->foundPlayer()) return;
  proto::rt::RoomOptions options;
  options.maxPlayers = kRoomSize;
  options.visible = true;
  options.properties = proto::Json{{kPayout, GameManager::Instance().payoutCoins}, {kIsAvailable, true}};
  // Both keys are also named for the lobby, since the random search filters by them and onRoomList
  // reads them from the listing.
  options.lobbyProperties = {kPayout, kIsAvailable};
  joinPending_ = true;
  room->createRoom("", options);
}

void PlayFabManager::onCreatedRoom(const std::string& name) {
  // Must be set before onJoinedRoom runs for the same room, which uses it to tell the owner from
  // the joiner. GameManager keeps a second copy, and onLeftRoom clears both.
  roomOwner = true;
  GameManager::Instance().roomOwner = true;
  rt::log::info("OnCreatedRoom");
  rt::log::info("matchmaking: made room {}", name);
}

void PlayFabManager::onJoinedRoom(const proto::rt::RoomInfo& room) {
  GameManager& gm = GameManager::Instance();
  rt::log::info("OnJoinedRoom");
  rt::log::info("Owner room: {}", roomOwner ? "True" : "False");
  ControlAvatars* screen = matchingScreen();
  // Reads the flag and clears it in one step, so one search accounts for one join. A join that no
  // search asked for is left alone here.
  bool searching = std::exchange(joinPending_, false);
  if (!searching) return;
  gm.avatarOpponent = {};
  if (!screen || !screen->shown() || screen->foundPlayer()) {
    // the search ended while the join was on its way
    leaveRoom();
    return;
  }
  // The owner is alone at this point and meets the opponent in onPlayerJoined. What follows is the
  // joiner's side.
  if (roomOwner) return;
  gm.roomOwner = false;
  setBackButton(false);
  std::string id;
  // room.actor is this device's own number: with players 1 and 2 in the room and actor 2, the name
  // of player 1 is taken.
  for (const auto& p : room.players)
    if (p.actor != room.actor) id = p.name;
  rt::log::info("PlayFabId: {}", id);
  rt::log::info("Logged: {}", LoggedIn() ? "True" : "False");
  if (!id.empty()) lookUpOpponent(id, true);
}

void PlayFabManager::onJoinRoomFailed(const net::Error& error) {
  joinPending_ = false;
  rt::log::info("matchmaking: the room could not be joined ({}); searching again", error.code);
  // A move to an older room that failed is forgotten, or lookForOlderRoom would refuse to ask for
  // the list again.
  moveToRoom_.clear();
  ControlAvatars* screen = matchingScreen();
  if (screen && screen->shown() && !screen->foundPlayer()) JoinRoomAndStartGame();
}

void PlayFabManager::onPlayerJoined(const proto::rt::Player& player) {
  // The joiner starts its lookup from onJoinedRoom, so this side belongs to the owner alone.
  if (!roomOwner) return;
  ControlAvatars* screen = matchingScreen();
  if (!screen || !screen->shown() || screen->foundPlayer()) return;
  screen->hideLongTimeMessage();
  // Takes the room out of random searches and out of the older-room scan, so nobody else is sent
  // here while the opponent is being looked up.
  if (net::RoomClient* room = roomClient()) room->setRoomProperties(proto::Json{{kIsAvailable, false}});
  rt::log::info("New player joined");
  setBackButton(false);
  lookUpOpponent(player.name, false);
}

void PlayFabManager::onLeftRoom() {
  rt::log::info("OnLeftRoom called");
  roomOwner = false;
  GameManager& gm = GameManager::Instance();
  gm.roomOwner = false;
  // A match (or its result) outlives the room: the winner scene needs what the
  // match knew and resets it when the player leaves; a match against the
  // computer plays on without the room it left at 18 s.
  const std::string& scene = gameObject().engine().activeSceneName();
  // In any other scene the search is over or starts afresh, so what was known of the opponent is
  // dropped.
  if (scene != kGameScene && scene != "Winner") gm.resetAllData();
  // Second half of the move begun in onRoomList: the old room has to be left before the older one
  // can be joined.
  if (!moveToRoom_.empty()) {
    // Emptied before joining, so leaving the new room later does not start the move again.
    std::string name = std::exchange(moveToRoom_, {});
    ControlAvatars* screen = matchingScreen();
    if (screen && screen->shown() && !screen->foundPlayer() && roomClient()) {
      rt::log::info("matchmaking: joining the older room {} at the same stake", name);
      joinPending_ = true;
      roomClient()->joinRoom(name);
    }
  }
}

void PlayFabManager::lookForOlderRoom() {
  net::RoomClient* room = roomClient();
  // Asks just for an owner who sits alone with no move under way. The answer comes to onRoomList.
  if (room && room->inRoom() && roomOwner && room->otherPlayers().empty() && moveToRoom_.empty()) room->listRooms();
}

void PlayFabManager::onRoomList(const proto::Json& rooms) {
  // Two players who searched at the same moment each made a room and wait in
  // it alone. The room service lists rooms oldest first: the owner of the
  // younger room moves to the older one, so exactly one of them moves.
  net::RoomClient* room = roomClient();
  ControlAvatars* screen = matchingScreen();
  // The list arrives later than it was asked for, so a player who joined in the meantime, or a
  // search that ended, stops the move here.
  if (!room || !room->inRoom() || !roomOwner || !room->otherPlayers().empty() || !screen || !screen->shown() ||
      screen->foundPlayer() || !rooms.is_array())
    return;
  const std::string& mine = room->room().name;
  int payout = GameManager::Instance().payoutCoins;
  // With rooms A and B listed in that order, the owner of B meets A first and moves if A fits. The
  // owner of A meets its own room first and stays.
  for (const proto::Json& r : rooms) {
    if (!r.is_object()) continue;
    std::string name = r.value("name", std::string());
    if (name == mine) return;  // every room listed after ours is younger
    const proto::Json props = r.value("properties", proto::Json::object());
    // Missing fields fall back to values that fail the test, so an incomplete entry is skipped.
    // One player must be waiting inside, which leaves one seat of the two.
    bool open = r.value("open", false) && r.value("players", 0) == 1 && r.value("max_players", 0) == kRoomSize;
    if (!open || !props.is_object() || props.value(kPayout, -1) != payout || props.value(kIsAvailable, false) != true)
      continue;
    // Stored before leaving, because onLeftRoom reads it to know where to go next.
    moveToRoom_ = name;
    room->leaveRoom();
    return;
  }
}

// ---------------------------------------------------------------- the opponent

void PlayFabManager::lookUpOpponent(const std::string& id, bool joiner) {
  net::BackendClient* b = backend();
  if (!b) return;
  // Numbers the lookups so that an old answer can be told from the current one: when lookup 5 has
  // started, the answer to 4 no longer matches and is dropped.
  std::uint64_t lookup = ++lookupGeneration_;
  b->getUserData(id, {records::kLoggedType, records::kPlayerName, "PlayerAvatarUrl"},
                 whileAlive([this, joiner, lookup](net::Result<proto::backend::UserDataAnswer> r) {
                   if (lookup != lookupGeneration_) return;
                   if (!r.ok()) {
                     // the screen searches on; the computer comes at 20 s
                     rt::log::warn("Data updated error {}", r.error.message);
                     return;
                   }
                   if (!joiner) rt::log::info("Data updated successfull ");
                   GameManager& gm = GameManager::Instance();
                   // Gives null for a record the player does not have. The pointer leads into the
                   // answer itself, so it must not be kept beyond this callback.
                   auto value = [&](const char* key) -> const std::string* {
                     auto it = r.value->data.find(key);
                     return it == r.value->data.end() ? nullptr : &it->second.value;
                   };
                   const std::string* type = value(records::kLoggedType);
                   const std::string* name = value(records::kPlayerName);
                   // The name was written by another device, so it goes through the same
                   // sanitizing as a local one. A missing name and one with nothing usable both
                   // end up empty here.
                   std::string clean = name ? SanitizePlayerName(*name) : std::string();
                   // Without a login type the opponent is refused. A Facebook login is accepted
                   // even without a usable name, under a substitute; other types need a usable
                   // name and are refused otherwise.
                   if (!type) {
                     gm.setNameOpponent("Guest453678");
                     opponentFound(true);
                   } else if (*type == "Facebook") {
                     // no social pictures in this game: the name, the default picture
                     gm.setNameOpponent(clean.empty() ? "Guest857643" : clean);
                     gm.avatarOpponent = {};
                     opponentFound(false);
                     setBackButton(false);
                   } else if (!clean.empty()) {
                     if (joiner) rt::log::info("DUPADUPA");
                     gm.setNameOpponent(clean);
                     opponentFound(false);
                   } else {
                     if (joiner) rt::log::info("DUPADUPA");
                     gm.setNameOpponent(joiner ? "Guest568253" : "Guest675824");
                     opponentFound(true);
                   }
                 }));
}

void PlayFabManager::opponentFound(bool refused) {
  ControlAvatars* screen = matchingScreen();
  if (!screen || !screen->shown() || screen->foundPlayer()) return;
  // Ends the search for everyone who tests foundPlayer: the delayed room creation, the move to an
  // older room and later lookups.
  screen->setFoundPlayer(true);
  SendInfomationToOpponent();
  // A refused opponent is still marked as found and still receives this device's information; the
  // screen learns of the refusal from this flag.
  if (refused) screen->playerRejected = true;
}

void PlayFabManager::SendInfomationToOpponent() {
  GameManager& gm = GameManager::Instance();
  // A negative balance is sent as 0, so -20 coins reach the opponent as 0.
  std::int32_t gold = std::max(0, gm.coinsCount());
  // Seven values in the order OnEventSyncOpponentInfo reads them by position.
  RaiseRoomEvent(NameEventRaise::SyncOpponentInfo,
                 std::vector<std::int32_t>{DataManager::Instance().AvatarUsing(), gold, gm.cueIndex, gm.cuePower,
                                           gm.cueAim, gm.cueTime, gm.cueBonus});
}

void PlayFabManager::onPlayerLeft(const proto::rt::Player&, bool dropped) {
  GameManager& gm = GameManager::Instance();
  rt::log::info("matchmaking: the other player left the room{}", dropped ? " (its connection dropped)" : "");
  gm.opponentDisconnected = true;
  // Withdraws the ready sign, so a start still waiting for its conditions does not go ahead with a
  // player who is gone.
  opponentReady = false;
  if (ControlAvatars* screen = matchingScreen(); screen && screen->shown()) {
    screen->hideMessageBubble();
    // the coins have run: the notice now, then the search goes on;
    // before that the reveal refuses
    if (gm.readyToAnimateCoins) screen->playerDisconnected();
    else if (screen->foundPlayer()) screen->playerRejected = true;
    // While the matching screen is up there is no match to inform, so the event below is not
    // queued.
    return;
  }
  // The match hears it behind every event the opponent sent before it left:
  // a result already on its way must count before the leave is judged.
  if (BIRaiseEventManager* channel = BIRaiseEventManager::Instance()) channel->QueueOpponentLeft();
}

// Polls until both sides are ready, then loads the game scene. OnEventCueInfoSync starts it, and
// startWaitRunning_ must be cleared on each way out, or no later match could start it again.
rt::Routine PlayFabManager::waitAndStartGame() {
  startWaitRunning_ = true;
  GameManager& gm = GameManager::Instance();
  // The owner does not wait for a rack. The joiner must have received one, or it would enter the
  // game before the starting positions were settled.
  while (!(opponentReady && imReady && (roomOwner || gm.receivedInitPositions))) {
    ControlAvatars* screen = matchingScreen();
    // Closing the screen or losing the room ends the wait; otherwise it would go on frame after
    // frame.
    if (!screen || !screen->shown() || !inRoom()) {
      startWaitRunning_ = false;
      co_return;
    }
    co_await rt::WaitForEndOfFrame{};
  }
  rt::log::info("done: {} {} {}", opponentReady ? "True" : "False", imReady ? "True" : "False",
                gm.receivedInitPositions ? "True" : "False");
  // The running flag stays set during this second, so a repeated cue event does not start a second
  // routine.
  co_await rt::WaitForSeconds{1.0f};
  startWaitRunning_ = false;
  ControlAvatars* screen = matchingScreen();
  // The player may have left during the pause, so screen and room are tested once more.
  if (!screen || !screen->shown() || !inRoom()) co_return;
  // Both ready signs are used up by this start, so the next match has to collect them anew.
  opponentReady = false;
  imReady = false;
  // Must be false before the match begins: onRoomDisconnected would otherwise take a lost
  // connection for one during an offline match and let play go on.
  gm.offlineMode = false;
  gameObject().engine().loadScene(screen->gameScene);
}
