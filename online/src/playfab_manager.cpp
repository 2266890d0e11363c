/*
 * Runs one online session from the login scene until the player is sent back there. Waking claims
 * the global session pointer and subscribes to room notifications and match events; unhooking
 * undoes that, and hooked_ tells whether there is anything to undo. A service token opens both the
 * room and the chat connection. Chat repairs itself by retrying, while a lost room connection
 * normally ends the whole session through switchUser. The per-frame update retries silent logins
 * and carries out a return to login that an offline match postponed. Opponent events are written
 * into GameManager, where the matchmaking and the match read them.
 */
#include "online/playfab_manager.h"

#include <algorithm>

#include "core/bi_web_service_custom.h"
#include "core/io_manager.h"
#include "economy/data_manager.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "online/connection_lost_controller.h"
#include "online/control_avatars.h"
#include "online/facebook_manager.h"
#include "online/online_services.h"
#include "online/player_name.h"
#include "runtime/engine.h"
#include "runtime/log.h"

Notification<> PlayFabManager::OnRecordsMerged;
Notification<const std::string&> PlayFabManager::OnServerUnreachable;
Notification<std::int32_t, std::int32_t, std::int32_t, std::int32_t> PlayFabManager::OnUsedCueChanged;

namespace {

constexpr const char* kInvitationsChannel = "invitationsChannel";
constexpr int kOnlineStatus = 2;
// a chat connection that lasted this long is reconnected at once
constexpr double kChatSettledSeconds = 10;
// Ceiling in seconds for the wait between chat attempts.
constexpr float kChatRetryMax = 30;
// Login waits double from the first value up to the maximum: 5, 10, 20, 40, 60, then 60 again and
// again.
constexpr float kLoginRetryFirst = 5;
constexpr float kLoginRetryMax = 60;

// Cuts blanks at both ends and keeps those inside: for two blanks followed by "ab c" and a
// newline, begin is 2 and end is 5, so 4 characters remain. Text made of blanks alone gives an
// empty string.
std::string trimmed(const std::string& s) {
  auto begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  auto end = s.find_last_not_of(" \t\r\n");
  return s.substr(begin, end - begin + 1);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void PlayFabManager::awake() {
  GameManager& gm = GameManager::Instance();
  if (gm.playfabManager && gm.playfabManager != this) {
    // a session runs already; this copy of the login scene's is not needed
    rt::log::warn("session: a second online session was made; it goes at once");
    // Returning before hooked_ is set matters: start and onDestroy of this surplus object then do
    // nothing, and the running session keeps its subscriptions and global pointers.
    gameObject().engine().destroy(gameObject());
    return;
  }
  PlayFabTitleID = StaticStrings::PlayFabTitleID;
  PhotonAppID = StaticStrings::PhotonAppID;
  PhotonChatID = StaticStrings::PhotonChatID;
  gameObject().engine().dontDestroyOnLoad(gameObject());
  gm.playfabManager = this;
  DataManager::Instance().SetOnlineSync(this);
  OnlineServices& services = OnlineServices::Instance();
  // The handles are kept because unhook needs them to unsubscribe.
  roomConnectedSub_ = services.OnRoomConnected.Subscribe(whileAlive([this] { onRoomConnected(); }));
  roomDisconnectedSub_ =
      services.OnRoomDisconnected.Subscribe(whileAlive([this](const std::string& why) { onRoomDisconnected(why); }));
  // From here on unhook has work to do, so nothing above this line may be registered on a path
  // that returns early.
  hooked_ = true;
  hookRooms();
  RegisterEvent();
}

void PlayFabManager::start() {
  if (!hooked_) return;
  // A fallback for a login that does not finish: unless the menu has been reached by then, the
  // player is taken there without it.
  invoke(&PlayFabManager::MethodLoadMenuScene, fallbackSeconds);
  rt::log::info("Timeout 4");
  // The room may have connected before this object started, so the setting is made here as well as
  // in onRoomConnected.
  if (net::RoomClient* room = OnlineServices::Instance().room(); room && room->connected()) room->setBackgroundTimeout(0);
  PlayFabTitleID = StaticStrings::PlayFabTitleID;
  PhotonAppID = StaticStrings::PhotonAppID;
  PhotonChatID = StaticStrings::PhotonChatID;
  GameManager::Instance().playfabManager = this;
  // When the object or its component is absent fbManager is not assigned here, which is why
  // MethodLoadMenuScene tests it before use.
  if (rt::GameObject* o = rt::GameObject::find("FacebookManager")) {
    if (auto* fb = o->getComponent<FacebookManager>()) fbManager = fb;
  }
}

void PlayFabManager::onDestroy() { unhook(); }

// Reached from destroy and again from onDestroy. The flag is cleared first, so the second call
// finds nothing to do.
void PlayFabManager::unhook() {
  if (!hooked_) return;
  hooked_ = false;
  life_.reset();
  OnlineServices& services = OnlineServices::Instance();
  services.OnRoomConnected.Unsubscribe(roomConnectedSub_);
  services.OnRoomDisconnected.Unsubscribe(roomDisconnectedSub_);
  unhookRooms();
  services.CloseChat();
  DataManager::Instance().SetOnlineSync(nullptr);
  if (BIRaiseEventManager* channel = BIRaiseEventManager::Instance()) {
    // These are the five codes RegisterEvent binds. Its handlers hold a plain pointer to this
    // object, so a code added there must be removed here before the object goes.
    for (NameEventRaise code : {NameEventRaise::SyncOpponentInfo, NameEventRaise::DisconnectAndWaitFindPlayer,
                                NameEventRaise::ReconnectFindPlayer, NameEventRaise::SpawnBallPosition,
                                NameEventRaise::CueInfoSync})
      channel->RemoveEvent(code);
    // The pointer is cleared when it still names this session, so one that has since been set to
    // another session is left alone. The same holds for GameManager below.
    if (channel->PlayFabManager == this) channel->PlayFabManager = nullptr;
  }
  GameManager& gm = GameManager::Instance();
  if (gm.playfabManager == this) gm.playfabManager = nullptr;
}

void PlayFabManager::destroy() {
  // Unhooking first means the global pointers are already cleared when this returns, whenever the
  // engine gets round to calling onDestroy.
  unhook();
  gameObject().engine().destroy(gameObject());
}

void PlayFabManager::MethodLoadMenuScene() {
  // once the menu was reached some other way (the offline start), the
  // fallback leaves the player where they are
  if (LoadSceneMenuComplete || gameObject().engine().activeSceneName() != kLoginScene) return;
  // An open dialog postpones the fallback in any case. A visible login panel does so just while no
  // login is in flight; with one under way the menu loads, so a slow server cannot hold the player
  // here.
  if (fbManager && (fbManager->dialogOpen() || (fbManager->loginPanelShown() && !loginInFlight_))) {
    // the player is typing in a dialog, or the login panel waits for their
    // choice with no login under way: they are not taken away
    invoke(&PlayFabManager::MethodLoadMenuScene, fallbackSeconds);
    return;
  }
  rt::log::info("Run----------------------------------------------------------here");
  BIWebServiceCustom::LoadScene(GameScene::Menu);
}

void PlayFabManager::loadMenuAfterMerge() {
  // Set before the scene changes, so a fallback timer still pending returns at its first test.
  LoadSceneMenuComplete = true;
  // Listeners hear of the merge in whatever scene the player is, even when no scene is loaded
  // below.
  OnRecordsMerged.Raise();
  // a login made again later (the server came back) merges without taking
  // the player away from what they do
  if (gameObject().engine().activeSceneName() == kLoginScene) BIWebServiceCustom::LoadScene(GameScene::Menu);
}

void PlayFabManager::update() {
  rt::Engine& engine = gameObject().engine();
  const std::string& scene = engine.activeSceneName();
  // onRoomDisconnected sets this flag when the connection goes during an offline match. It waits
  // here until the menu is the active scene.
  if (reloginPending_ && scene == BIWebServiceCustom::SceneName(GameScene::Menu)) {
    reloginPending_ = false;
    switchUser();
    // switchUser has destroyed this object's game object, so the rest of the update is skipped.
    return;
  }
  // Logged out in the menu with an identity to log in with: the server may
  // be back, so the silent login is tried now and then.
  bool identity = IOManager::Instance().HasKey(SessionKeys::kUniqueIdentifier) ||
                  IOManager::Instance().HasKey(SessionKeys::kPassword);
  // Any of these conditions cancels the planned attempt. Once they have all passed, the full delay
  // is counted again, so an attempt never follows directly on a scene change or a failed login.
  if (!OnlineServices::Instance().configured() || LoggedIn() || loginInFlight_ || !identity || scene == kLoginScene ||
      !GameManager::Instance().Logged()) {
    nextLoginRetry_ = -1;
    return;
  }
  // Unscaled time keeps the retries running at the same pace when game time is slowed or stopped.
  double now = engine.time().unscaledTime;
  // A negative value means that no attempt is planned. With a delay of 5 s at time 100, this plans
  // one for 105, and a later frame makes it.
  if (nextLoginRetry_ < 0) {
    nextLoginRetry_ = now + loginRetryDelay_;
  } else if (now >= nextLoginRetry_) {
    nextLoginRetry_ = -1;
    // The delay is doubled before the outcome is known; onRoomConnected puts it back to the first
    // value on success.
    loginRetryDelay_ = std::min(kLoginRetryMax, loginRetryDelay_ * 2);
    TryToLoginPlayfabs();
  }
}

void PlayFabManager::onApplicationPause(bool paused) {
  net::RoomClient* room = OnlineServices::Instance().room();
  if (!room || !room->connected()) return;
  room->setBackground(paused);
  // the app may be stopped right after this: what was said must be out
  if (paused) room->flush();
}

// ---------------------------------------------------------------- guards

net::BackendClient* PlayFabManager::backend() const { return OnlineServices::Instance().backend(); }

// Both the session's own flag and the backend client must agree. With no client the answer is
// false, so a true result also means backend() is not null.
bool PlayFabManager::LoggedIn() const { return loggedIn_ && backend() && backend()->isLoggedIn(); }

bool PlayFabManager::HasNetworkReachability() const {
  const OnlineServices& s = OnlineServices::Instance();
  return s.configured() && s.serverReachable();
}

// After guard(true) a caller may use backend() without a null test, as RenamePlayer does.
bool PlayFabManager::guard(bool needLogin) const { return HasNetworkReachability() && (!needLogin || LoggedIn()); }

void PlayFabManager::OnPlayFabError(const net::Error& error) { rt::log::warn("Playfab Error: {}", error.message); }

// ---------------------------------------------------------------- room and chat

void PlayFabManager::GetPhotonToken() {
  net::BackendClient* b = backend();
  if (!b) return;
  b->getServiceToken(trimmed(PhotonAppID), whileAlive([this](net::Result<proto::backend::ServiceTokenAnswer> r) {
    if (!r.ok()) {
      OnPlayFabError(r.error);
      return;
    }
    rt::log::info("session: the room and chat services' token arrived");
    OnlineServices& services = OnlineServices::Instance();
    if (net::RoomClient* room = services.room()) {
      room->connect(services.address()->host, services.address()->port, PlayFabId, r.value->token, "1.0");
    }
    // Stored before connectToChat is called, since that returns at once on an empty token. Later
    // chat retries use the same token again.
    authToken = r.value->token;
    getPlayerDataRequest();
    connectToChat();
  }));
}

void PlayFabManager::onRoomConnected() {
  rt::log::info("session: connected to the room service as {}", PlayFabId);
  // Lets onRoomDisconnected tell a connection that was lost from one that was refused and never
  // stood.
  roomWasConnected_ = true;
  loginRetryDelay_ = kLoginRetryFirst;
  if (net::RoomClient* room = OnlineServices::Instance().room()) room->setBackgroundTimeout(0);
}

void PlayFabManager::onRoomDisconnected(const std::string& reason) {
  rt::log::info("Disconnected from photon");
  if (!roomWasConnected_) {
    // refused before it began: going back to the login scene would only be
    // refused again, so the session stays (matches are against the computer)
    rt::log::warn("session: the room service refused the connection ({}); it is tried again at the next login", reason);
    return;
  }
  // Cleared before the session is left, so a repeated notification for the same loss takes the
  // refused branch above and does not switch the user twice.
  roomWasConnected_ = false;
  const std::string& scene = gameObject().engine().activeSceneName();
  // Both tests are needed: offlineMode may still be set in the menu or the login scene, where no
  // match is there to protect and the session can restart at once.
  if (GameManager::Instance().offlineMode && scene != BIWebServiceCustom::SceneName(GameScene::Menu) &&
      scene != kLoginScene) {
    // an offline match needs no connection: it plays on, and the session
    // starts again once the player is back in the menu
    rt::log::info("session: the connection went ({}) during an offline match; logging in again after it", reason);
    reloginPending_ = true;
    return;
  }
  // Noted through the class itself, ahead of switchUser, which destroys the controller object.
  ConnectionLostController::NoteConnectionLost();
  switchUser();
}

void PlayFabManager::DisconnecteFromPhoton() {
  if (net::RoomClient* room = OnlineServices::Instance().room()) room->disconnect();
}

// Resets what GameManager knows of the player and starts over in the login scene. The order
// matters at the end: this object is destroyed last, so callers must return straight afterwards.
void PlayFabManager::switchUser() {
  rt::Engine& engine = gameObject().engine();
  GameManager& gm = GameManager::Instance();
  if (FacebookManager* fb = gm.facebookManager) fb->destroy();
  if (ConnectionLostController* lost = gm.ConnectionLost()) lost->destroy();
  gm.avatarMy = {};
  gm.setLogged(false);
  gm.resetAllData();
  engine.loadScene(kLoginScene);
  destroy();
}

// Also its own retry: onDisconnected schedules it again, and each run asks for a new client with
// new listeners. The room token must have arrived first, as it supplies authToken.
void PlayFabManager::connectToChat() {
  OnlineServices& services = OnlineServices::Instance();
  if (!services.configured() || PlayFabId.empty() || authToken.empty()) return;
  net::ChatListener l;
  l.onConnected = whileAlive([this] {
    rt::log::info("Photon Chat connected!!!");
    // The start of the connection, from which onDisconnected works out how long it held.
    chatConnectedAt_ = gameObject().engine().time().unscaledTime;
    // The online status is set from onSubscribed, so it goes out once this subscription is
    // confirmed.
    if (net::ChatClient* chat = OnlineServices::Instance().chat()) chat->subscribe({kInvitationsChannel});
  });
  l.onSubscribed = whileAlive([](const std::vector<std::string>&) {
    rt::log::info("Subscribed to a new channel - set online status!");
    if (net::ChatClient* chat = OnlineServices::Instance().chat()) {
      chat->setOnlineStatus(kOnlineStatus);
      // a new connection watches nothing yet: the friends read last are watched again
      const auto& friends = GameManager::Instance().friendsIDForStatus;
      if (!friends.empty()) chat->addFriends(friends);
    }
  });
  l.onPrivateMessage = whileAlive(
      [this](const std::string& sender, const std::string& message) { onPrivateMessage(sender, message); });
  l.onStatusUpdate = whileAlive([this](const std::string& user, int status) { onPresence(user, status); });
  l.onDisconnected = whileAlive([this](const std::string&) {
    rt::log::info("Chat disconnected called!!!!!!!!!!! Reconnect");
    // a connection that held is made again at once; one refused at once is
    // tried again later and later, so a server that says no is not hammered
    double now = gameObject().engine().time().unscaledTime;
    // Connected at 100 and lost at 130 counts as held; lost at 104 does not. A connection that was
    // refused never set the time, which stays at -1, and is not held either.
    bool held = chatConnectedAt_ >= 0 && now - chatConnectedAt_ >= kChatSettledSeconds;
    chatConnectedAt_ = -1;
    float delay = held ? 0.0f : chatRetryDelay_;
    // The delay in use was read above, before this doubling. After a held connection the next
    // attempt is immediate, and refusals then wait 1, 2, 4, 8, 16 and 30 seconds.
    chatRetryDelay_ = held ? 1.0f : std::min(kChatRetryMax, chatRetryDelay_ * 2);
    invoke(&PlayFabManager::connectToChat, delay);
  });
  net::ChatClient* chat = services.NewChatClient(std::move(l));
  if (chat) chat->connect(services.address()->host, services.address()->port, PlayFabId, authToken, "1.0");
}

// ---------------------------------------------------------------- rename

void PlayFabManager::RenamePlayer(const std::string& name) {
  std::string clean = SanitizePlayerName(name);
  if (clean.empty()) {
    // The log gets at most 64 bytes of the rejected name, however long the input was.
    rt::log::info("session: the name \"{}\" has nothing printable; it stays", name.substr(0, 64));
    return;
  }
  // the profile holds the name at once; the backend follows, and a login
  // writes it again should this write not get through
  GameManager::Instance().setNameMy(clean);
  if (!guard(true)) {
    rt::log::info("session: offline, the new name reaches the server at the next login");
    return;
  }
  // The display name is given the PlayFabId, while the chosen name goes into the player name
  // record. The record is written after the first call succeeds, so a failure there leaves both
  // for the next login.
  backend()->updateDisplayName(PlayFabId, whileAlive([this, clean](net::Result<net::Empty> shown) {
    if (!shown.ok()) {
      rt::log::warn("Title Display name updated error: {}", shown.error.code);
      return;
    }
    // Written as public because the opponent's device reads this record in lookUpOpponent.
    backend()->updateUserData({{records::kPlayerName, clean}}, proto::backend::kPublic,
                              whileAlive([](net::Result<net::Empty> written) {
                                if (!written.ok()) {
                                  rt::log::warn("Data updated error {}", written.error.message);
                                  return;
                                }
                                rt::log::info("Data updated successfull ");
                                rt::log::info("Title Display name updated successfully");
                              }));
  }));
}

// ---------------------------------------------------------------- event channel

void PlayFabManager::RegisterEvent() {
  BIRaiseEventManager* channel = BIRaiseEventManager::Instance();
  if (!channel) return;
  // The channel gets a way back to this session; unhook takes it away again.
  channel->PlayFabManager = this;
  using N = NameEventRaise;
  // Turns a member function into the plain callable the channel stores, so the handlers can share
  // one signature.
  auto bind = [this](bool (PlayFabManager::*m)(N, const proto::Content&, int)) {
    return [this, m](N code, const proto::Content& c, int sender) { return (this->*m)(code, c, sender); };
  };
  channel->RegisterEvent(N::SyncOpponentInfo, bind(&PlayFabManager::OnEventSyncOpponentInfo));
  channel->RegisterEvent(N::DisconnectAndWaitFindPlayer, bind(&PlayFabManager::OnEventDisconnectAndWaitFindPlayer));
  channel->RegisterEvent(N::ReconnectFindPlayer, bind(&PlayFabManager::OnEventReconnectFindPlayer));
  channel->RegisterEvent(N::SpawnBallPosition, bind(&PlayFabManager::OnEventSpawnBallPosition));
  channel->RegisterEvent(N::CueInfoSync, bind(&PlayFabManager::OnEventCueInfoSync));
}

bool PlayFabManager::OnEventSyncOpponentInfo(NameEventRaise code, const proto::Content& content, int) {
  // A code that is not this handler's own is answered with true and changes nothing; the other
  // handlers do the same.
  if (code != NameEventRaise::SyncOpponentInfo) return true;
  const auto& v = std::get<std::vector<std::int32_t>>(content);
  GameManager& gm = GameManager::Instance();
  // The positions are a contract with SendInfomationToOpponent: avatar, coins, cue index, force,
  // aim, time, bonus. A change to one side needs the same change to the other.
  DataManager::Instance().AvatarOpponentUsing(v[0]);
  gm.coinsCountOpponent = v[1];
  gm.opponentCueIndex = v[2];
  gm.opponentCueForce = v[3];
  gm.opponentCueAim = v[4];
  gm.opponentCueTime = v[5];
  gm.opponentCueBonus = v[6];
  // sent again by the opponent's table once its stake is taken
  if (gm.opponentStartSeen) gm.opponentStakeTaken = true;
  return true;
}

namespace {

bool matchingScreenShown() {
  rt::GameObject* screen = GameManager::Instance().MatchPlayersCanvas;
  // A canvas that is missing counts as not shown, so pause and resume events that arrive outside
  // the matching screen are ignored.
  return screen && screen->activeInHierarchy();
}

}  // namespace

bool PlayFabManager::OnEventDisconnectAndWaitFindPlayer(NameEventRaise code, const proto::Content&, int) {
  if (code != NameEventRaise::DisconnectAndWaitFindPlayer || !matchingScreenShown()) return true;
  if (ControlAvatars* screen = GameManager::Instance().controlAvatars) screen->opponentPaused();
  return true;
}

bool PlayFabManager::OnEventReconnectFindPlayer(NameEventRaise code, const proto::Content&, int) {
  if (code != NameEventRaise::ReconnectFindPlayer || !matchingScreenShown()) return true;
  if (ControlAvatars* screen = GameManager::Instance().controlAvatars) screen->opponentResumed();
  return true;
}

bool PlayFabManager::OnEventSpawnBallPosition(NameEventRaise code, const proto::Content& content, int) {
  if (code != NameEventRaise::SpawnBallPosition) return true;
  rt::log::info("Received {}", ToString(code));
  GameManager& gm = GameManager::Instance();
  // Emptied first, so a rack that is sent again replaces the earlier one and is not appended to
  // it.
  gm.initPositions.clear();
  if (const auto* rack = std::get_if<std::vector<proto::Vec3>>(&content)) {
    for (const proto::Vec3& p : *rack) gm.initPositions.push_back({p.x, p.y, p.z});
    rt::log::info("not null pos");
  } else {
    rt::log::info("null pos");
  }
  // Set for a rack and for content without one alike. The joining side waits for this flag in
  // waitAndStartGame, not for the positions themselves.
  gm.receivedInitPositions = true;
  return true;
}

bool PlayFabManager::OnEventCueInfoSync(NameEventRaise code, const proto::Content& content, int) {
  if (code != NameEventRaise::CueInfoSync) return true;
  const auto& text = std::get<std::string>(content);
  // The text is the cue index, a dash and the cue time: "12-3" has its dash at 2 and gives index
  // 12 and time 3.
  auto dash = text.find('-');
  GameManager& gm = GameManager::Instance();
  gm.opponentCueIndex = std::stoi(text.substr(0, dash));
  gm.opponentCueTime = std::stoi(text.substr(dash + 1));
  // Makes the next SyncOpponentInfo count as the opponent's stake having been taken.
  gm.opponentStartSeen = true;
  opponentReady = true;
  // One waiting routine is enough: a repeated event finds it running and merely sets the same
  // flags again, so the game scene is not loaded twice.
  if (!startWaitRunning_) startCoroutine(waitAndStartGame());
  return true;
}
