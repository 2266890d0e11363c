#pragma once
// The online session: one object, made in the login scene and kept across
// scene loads, that logs the player in to the backend (as a guest with the
// device's id, or with an e-mail account), keeps the player's records on the
// backend in step with the profile, takes the token for the room and chat
// services and connects them, and then loads the menu. Every later profile
// change is written through to the backend from here.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/notification.h"
#include "economy/profile_online_sync.h"
#include "netclient/backend_client.h"
#include "online/bi_raise_event_manager.h"
#include "online/invitation_message.h"
#include "online/player_records.h"
#include "protocol/realtime.h"
#include "runtime/behaviour.h"

class FacebookManager;

/// The local store's names for the session.
namespace SessionKeys {
inline constexpr const char* kUniqueIdentifier = "unique_identifier";
inline constexpr const char* kLoggedType = "LoggedType";
inline constexpr const char* kEmailAccount = "email_account";
/// The remembered e-mail login, in protected form (never a password).
inline constexpr const char* kPassword = "password";
inline constexpr const char* kLang = "lang";
}  // namespace SessionKeys

class PlayFabManager : public rt::Behaviour, public EventChannelOwner, public ProfileOnlineSync {
 public:
  /// The scene a lost connection and a switch of user go back to.
  static constexpr const char* kLoginScene = "LoginSplash";

  const char* typeName() const override { return "PlayFabManager"; }

  // ---- scene settings ----
  /// Seconds after which the menu loads even when no login completed.
  float fallbackSeconds = 10;

  // ---- session state ----
  std::string PlayFabId;
  std::string PlayFabTitleID;
  std::string PhotonAppID;
  std::string PhotonChatID;
  /// The token of the room and chat services (for chat reconnects; never logged).
  std::string authToken;
  /// The login scene's controller while that scene is up, else null.
  FacebookManager* fbManager = nullptr;
  bool LoadSceneMenuComplete = false;
  /// The opponent's cue arrived (matchmaking waits for it).
  bool opponentReady = false;
  /// This device made the room it is in.
  bool roomOwner = false;
  bool isInMaster = false;
  bool isInLobby = false;
  /// The own stake run ended (the start waits for it).
  bool imReady = false;

  /// Raised once the records are merged and the menu is on its way.
  static Notification<> OnRecordsMerged;
  /// Raised when a login fails for want of the server (the text says so).
  static Notification<const std::string&> OnServerUnreachable;
  /// Raised when the cue in use changes (index, force and aim in tenths, time),
  /// so a match on the table redraws its cue.
  static Notification<std::int32_t, std::int32_t, std::int32_t, std::int32_t> OnUsedCueChanged;

  // ---- logins (bound to the login scene's controls) ----
  /// The login a fresh start makes by itself: the remembered e-mail account
  /// when there is one, else the guest login.
  void AutoLogin();
  /// The guest login with the device's id (made on the first one).
  void Login();
  /// The e-mail account this device remembers, without the password.
  void LoginRemembered();
  /// The e-mail login with the dialog's texts, or the remembered login
  /// when the dialog is left empty.
  void LoginWithEmailAccount();
  void RegisterNewAccountWithID();
  /// Sends the account-recovery mail to the reset dialog's address.
  void resetPassword();
  /// Sets a new password with the code from the recovery mail.
  void resetPasswordWithCode();
  /// A social-network login: there is none in this game (logged only).
  void LoginWithFacebook();
  /// Logs in again without asking, with the remembered login or the device's id.
  void TryToLoginPlayfabs();
  /// Revokes and forgets the remembered e-mail login.
  void ForgetRememberedLogin();
  /// Ends the backend session and the room connection, and forgets the
  /// remembered login (a player leaving this device).
  void LogOut();

  // ---- the records (other subsystems call these) ----
  void getPlayerDataRequest();
  void setInitNewAccountData();
  void setUsedCue(std::int32_t index, std::int32_t power, std::int32_t aim, std::int32_t time, std::int32_t bonus);
  void updateBoughtCues() override;
  void updateBoughtChats(std::int32_t index);
  /// A signed change of gold, made locally and written to the backend.
  void addCoinsRequest(std::int64_t count);
  void updateCoinRequest() override;
  void UpdateGemRequest() override;
  void UpdatePieceCue(const PieceCue& pieceCue) override;
  void UpdateStarCue(const CollectionCueStar& cueStar) override;
  void UpdateUsedCue(const UsedCue& cue) override;
  void UpdateBoughtChats(const std::string& ownedChats) override;
  void updateCoinsTextShop();
  bool HasNetworkReachability() const override;
  void OnPlayFabError(const net::Error& error);

  /// The rename protocol: the name is the profile's at once (trimmed,
  /// bounded), then the backend's display name is set to the player's id and
  /// the "PlayerName" record is written.
  void RenamePlayer(const std::string& name);

  // ---- room and chat services ----
  void GetPhotonToken();
  void connectToChat();

  // ---- friends and challenges (playfab_friends.cpp, playfab_challenge.cpp) ----
  /// Reads the friends list, watches the friends' presence and fills the friends view.
  void GetPlayfabFriends();
  /// Adds a friend by player id (the friends view's field); the list is read again.
  void AddPlayfabFriend(const std::string& id);
  /// Removes a friend; done(true) once the backend has.
  void RemovePlayfabFriend(const std::string& id, std::function<void(bool)> done);
  /// Sends the challenge to a friend; message is the stake, ";" and the table number.
  void challengeFriend(const std::string& id, const std::string& message);
  /// The invitation dialog's answer: "accepted" or "rejected".
  void answerInvitation(const std::string& answer);
  /// The stake of the challenge under way, or 0.
  std::int32_t challengeStake() const { return challenge_.stake; }
  int challengeTable() const { return challenge_.table; }
  /// The room of the challenge under way ("" when none).
  const std::string& challengeRoom() const { return challenge_.room; }
  /// Joins the hidden two-seat room of a challenge (made when the other side
  /// is not there yet). The matching screen calls this instead of the
  /// random search when it opens for a challenge.
  void JoinChallengeRoom(const std::string& room);
  /// Raised when an accepted challenge should open the matching screen for
  /// its room (with the back button hidden). With no listener the room is
  /// joined at once.
  static Notification<const std::string&> OnChallengeMatch;
  /// A friend's presence changed (friend id, status 0 offline or 2 online).
  void onPresence(const std::string& user, int status);
  void onPrivateMessage(const std::string& sender, const std::string& message);
  void DisconnecteFromPhoton();
  /// Back to the login scene after a lost connection: the session objects
  /// go, the login state is cleared, and a fresh session starts there.
  void switchUser();
  /// Unhooks and destroys this session at once.
  void destroy();

  // ---- matchmaking (playfab_matchmaking.cpp) ----
  /// Joins a random open room at the stake, or makes one when none is open.
  void JoinRoomAndStartGame();
  /// Code 22: the own picture, gold and cue to the opponent.
  void SendInfomationToOpponent();
  /// Leaves the room when in one (the search and the match end there).
  void leaveRoom();
  bool inRoom() const;
  /// Players in the room, this device included (0 outside a room).
  int playersInRoom() const;
  /// The other player's backend id, or "".
  std::string opponentId() const;
  /// The room's stake as its creator set it, or -1.
  int roomPayout() const;
  /// Looks for an older open room at the same stake while alone in our own.
  void lookForOlderRoom();
  /// The match has begun on this device (the game scene is up).
  bool matchRunning() const;

  // ---- the event channel ----
  void RegisterEvent() override;
  bool OnEventSyncOpponentInfo(NameEventRaise code, const proto::Content& content, int sender);
  bool OnEventDisconnectAndWaitFindPlayer(NameEventRaise code, const proto::Content& content, int sender);
  bool OnEventReconnectFindPlayer(NameEventRaise code, const proto::Content& content, int sender);
  bool OnEventSpawnBallPosition(NameEventRaise code, const proto::Content& content, int sender);
  bool OnEventCueInfoSync(NameEventRaise code, const proto::Content& content, int sender);

  /// True while the backend holds a valid session for this game.
  bool LoggedIn() const;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
  /// Tells the room service the app went to the background or came back:
  /// it drops a connection that stays away past its background time-out.
  void onApplicationPause(bool paused) override;

 private:
  using LoginResult = net::Result<proto::backend::LoginAnswer>;
  enum class LoginKind { Guest, Email, Registration, Remembered, Silent };

  void MethodLoadMenuScene();
  void loadMenuAfterMerge();
  void retryLogin();
  void onLoginFailed(LoginKind kind, const net::Error& error);
  // The first part of every successful login: the id, and the initial
  // records of a new account (or of one this game never wrote to).
  void acceptLogin(const proto::backend::LoginAnswer& answer, LoginKind kind);
  void checkFirstTitleLogin();
  std::uint64_t beginLogin();
  /// False for the answer of a login that a later one replaced.
  bool endLogin(std::uint64_t login);
  void enterEmailAccount(const proto::backend::LoginAnswer& answer, LoginKind kind);
  void mergeRecords(const proto::backend::UserDataAnswer& data);
  void writeRecords(std::map<std::string, std::string> data, std::string success, std::string failure);
  void rememberEmailLogin(const std::string& email, const proto::backend::LoginAnswer& answer);
  void forgetRememberedLogin();
  bool guard(bool needLogin) const;
  net::BackendClient* backend() const;
  void onRoomConnected();
  void onRoomDisconnected(const std::string& reason);
  void unhook();
  void hookRooms();
  void unhookRooms();
  void onCreatedRoom(const std::string& name);
  void onJoinedRoom(const proto::rt::RoomInfo& room);
  void onJoinRandomFailed(const net::Error& error);
  void onJoinRoomFailed(const net::Error& error);
  void onLeftRoom();
  void onPlayerJoined(const proto::rt::Player& player);
  void onPlayerLeft(const proto::rt::Player& player, bool dropped);
  void onRoomList(const proto::Json& rooms);
  void _CreateRoomWhenJoinFailed();
  void lookUpOpponent(const std::string& id, bool joiner);
  void opponentFound(bool refused);
  rt::Routine waitAndStartGame();
  bool startWaitRunning_ = false;
  // a join or a room of the search is on its way
  bool joinPending_ = false;
  // a room to move to once ours is left (two players who searched at once)
  std::string moveToRoom_;
  std::uint64_t lookupGeneration_ = 0;
  std::vector<std::uint64_t> roomSubs_;

  // Backend answers may arrive after this session is gone (a switch of user
  // in between): every callback holds this weakly and does nothing then.
  template <class F>
  auto whileAlive(F f) {
    return [weak = std::weak_ptr<char>(life_), f = std::move(f)](auto&&... args) {
      if (weak.lock()) f(std::forward<decltype(args)>(args)...);
    };
  }
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
  bool loginInFlight_ = false;
  std::uint64_t loginGeneration_ = 0;
  bool loggedIn_ = false;  // a login of this session got through
  bool hooked_ = false;
  bool roomWasConnected_ = false;
  bool reloginPending_ = false;  // a lost connection waits for the match to end
  bool chatReconnectSoon_ = false;
  double chatConnectedAt_ = -1;
  float chatRetryDelay_ = 1;
  float loginRetryDelay_ = 5;
  double nextLoginRetry_ = -1;
  std::uint64_t roomConnectedSub_ = 0, roomDisconnectedSub_ = 0;

  // The one challenge under way (a newer invitation replaces it). Only the
  // player it names may answer it, in the room the two ids name.
  struct Challenge {
    enum class Stage { None, Sent, Invited, Accepted, Joined };
    Stage stage = Stage::None;
    bool inviter = false;
    std::string peerId, peerName, room;
    std::int32_t stake = 0;
    int table = 0;
  };
  Challenge challenge_;
  void startChallengeMatch();
  void sendChallengeMessage(InviteKind kind);
  void challengeStopped(const std::string& name);
  void answerBusy(const std::string& sender, const InvitationFields& invitation);
  /// The friend we invited invited us too: true when ours stands (sent again).
  bool keepOwnInvitation(const std::string& friendId);
  std::uint64_t friendsGeneration_ = 0;
};
