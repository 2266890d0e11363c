// Challenges between friends: the invitation, its answers and the private
// room the two ids name. Every message comes from another player, so each
// one must belong to the challenge under way: its kind in the right order,
// from the friend it names, for the room the two ids make.

#include "economy/data_manager.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "online/control_avatars.h"
#include "online/online_services.h"
#include "online/photon_chat_listener.h"
#include "online/playfab_manager.h"
#include "runtime/log.h"

Notification<const std::string&> PlayFabManager::OnChallengeMatch;

namespace {

PhotonChatListener* invitationDialog() {
  rt::GameObject* o = GameManager::Instance().invitationDialog;
  return o ? o->getComponent<PhotonChatListener>() : nullptr;
}

bool matchingShown() {
  rt::GameObject* screen = GameManager::Instance().MatchPlayersCanvas;
  return screen && screen->activeInHierarchy();
}

std::string ownName() { return DataManager::Instance().NameUsing(); }

}  // namespace

void PlayFabManager::challengeFriend(const std::string& id, const std::string& message) {
  auto semicolon = message.find(';');
  auto stake = ReadInvitation("INVITE_SEND;r;n;" + message);
  net::ChatClient* chat = OnlineServices::Instance().chat();
  if (semicolon == std::string::npos || !stake || id.empty() || !chat || !chat->connected()) {
    rt::log::warn("challenge: \"{}\" to {} was not sent (no chat connection, or not a table's stake)", message, id);
    if (PhotonChatListener* dialog = invitationDialog()) dialog->showNotice("The invitation could not be sent");
    return;
  }
  challenge_ = Challenge{};
  challenge_.stage = Challenge::Stage::Sent;
  challenge_.inviter = true;
  challenge_.peerId = id;
  challenge_.room = ChallengeRoomName(id, PlayFabId);
  challenge_.stake = stake->stake;
  challenge_.table = stake->table;
  chat->sendPrivateMessage(id, InviteSendMessage(id, PlayFabId, ownName(), stake->stake, stake->table));
  rt::log::info("Send invitation to: {}", id);
  // an invitation still asked about in the dialog is replaced by ours: its
  // ACCEPT would answer nothing now (a friend who invited us meanwhile meets
  // ours, and the one that stands is asked about again)
  if (PhotonChatListener* dialog = invitationDialog(); dialog && dialog->shown() && !dialog->type.empty())
    dialog->hideDialog("replaced");
}

void PlayFabManager::sendChallengeMessage(InviteKind kind) {
  net::ChatClient* chat = OnlineServices::Instance().chat();
  if (!chat || challenge_.peerId.empty()) return;
  chat->sendPrivateMessage(challenge_.peerId, InviteReplyMessage(kind, challenge_.room, ownName()));
}

void PlayFabManager::onPrivateMessage(const std::string& sender, const std::string& message) {
  if (sender == PlayFabId) return;
  InviteKind kind = ClassifyInvitation(message);
  if (kind == InviteKind::None) return;
  std::optional<InvitationFields> f = ReadInvitation(message);
  if (!f) {
    rt::log::warn("challenge: a {} from {} that does not hold together is ignored", ToString(kind), sender);
    return;
  }
  rt::log::info("{} {}  {} room: {}", ToString(kind), message.substr(0, 256), sender, f->room);
  using S = Challenge::Stage;
  PhotonChatListener* dialog = invitationDialog();
  if (!dialog) {
    // not in the menu (a match is on): nobody to ask, so the friend is told
    // at once rather than left waiting
    if (kind == InviteKind::Send && f->room == ChallengeRoomName(PlayFabId, sender)) answerBusy(sender, *f);
    return;
  }
  bool fromPeer = challenge_.stage != S::None && sender == challenge_.peerId && f->room == challenge_.room;
  switch (kind) {
    case InviteKind::Send: {
      if (f->room != ChallengeRoomName(PlayFabId, sender)) {
        rt::log::warn("challenge: an invitation from {} names the room {}, not ours; ignored", sender, f->room);
        return;
      }
      if (challenge_.stage == S::Joined && !challenge_.inviter && challenge_.peerId == sender &&
          challenge_.room == f->room) {
        rt::log::info("challenge: {} invited us again to the room we took; nothing more to answer", sender);
        return;
      }
      if (challenge_.stage == S::Joined || matchingShown()) {
        answerBusy(sender, *f);
        return;
      }
      if (challenge_.stage == S::Sent && challenge_.peerId == sender && keepOwnInvitation(sender)) return;
      challenge_ = Challenge{S::Invited, false, sender, f->name, f->room, f->stake, f->table};
      dialog->showInvitationDialog(PhotonChatListener::kInvited, f->name, sender, f->room);
      return;
    }
    case InviteKind::Accept:
      if (!fromPeer || !challenge_.inviter || challenge_.stage != S::Sent) break;
      challenge_.stage = S::Accepted;
      challenge_.peerName = f->name;
      dialog->showInvitationDialog(PhotonChatListener::kAccepted, f->name, sender, f->room);
      return;
    case InviteKind::Start:
      if (!fromPeer || challenge_.inviter) break;
      return;  // the inviter is on its way to the room
    case InviteKind::Reject:
    case InviteKind::Stop:
      if (!fromPeer) break;
      challengeStopped(f->name);
      return;
    case InviteKind::None:
      return;
  }
  rt::log::warn("challenge: a {} from {} for room {} belongs to no challenge of ours; ignored", ToString(kind), sender,
                f->room);
}

bool PlayFabManager::keepOwnInvitation(const std::string& friendId) {
  // Two friends who invite each other at once would each accept the other's
  // invitation and wait in two rooms. Both devices keep the same one of the
  // two: the invitation of the player whose id sorts first. The other device
  // shows it (its own is replaced, as any newer invitation replaces one).
  if (friendId < PlayFabId) {
    rt::log::info("challenge: {} invited us while our invitation went to them; theirs stands", friendId);
    return false;
  }
  // ours stands: sent again, so the friend meets it after sending theirs
  // whichever it saw first
  rt::log::info("challenge: {} invited us while our invitation went to them; ours stands and goes again", friendId);
  if (net::ChatClient* chat = OnlineServices::Instance().chat())
    chat->sendPrivateMessage(friendId, InviteSendMessage(friendId, PlayFabId, ownName(), challenge_.stake, challenge_.table));
  return true;
}

void PlayFabManager::answerBusy(const std::string& sender, const InvitationFields& f) {
  rt::log::info("challenge: an invitation from {} while a match is on or being found; answered that we cannot play",
                sender);
  if (net::ChatClient* chat = OnlineServices::Instance().chat())
    chat->sendPrivateMessage(sender, InviteReplyMessage(InviteKind::Stop, f.room, ownName()));
}

void PlayFabManager::answerInvitation(const std::string& answer) {
  using S = Challenge::Stage;
  bool invited = challenge_.stage == S::Invited && !challenge_.inviter;
  bool accepted = challenge_.stage == S::Accepted && challenge_.inviter;
  if (!invited && !accepted) return;
  if (answer != "accepted") {
    sendChallengeMessage(InviteKind::Stop);
    challenge_ = Challenge{};
    return;
  }
  if (DataManager::Instance().GoldHave() < static_cast<std::uint64_t>(challenge_.stake)) {
    sendChallengeMessage(InviteKind::Stop);
    challenge_ = Challenge{};
    if (PhotonChatListener* dialog = invitationDialog()) dialog->showNotice(StaticStrings::noEnoughGold);
    return;
  }
  sendChallengeMessage(invited ? InviteKind::Accept : InviteKind::Start);
  startChallengeMatch();
}

void PlayFabManager::startChallengeMatch() {
  GameManager& gm = GameManager::Instance();
  challenge_.stage = Challenge::Stage::Joined;
  gm.inviteFriendActivated = false;
  gm.setGameMode(GameMode::_8Ball);
  gm.tableNumber = challenge_.table;
  gm.setRoomName(static_cast<RoomName>(challenge_.table));
  gm.payoutCoins = challenge_.stake;
  rt::log::info("challenge: room {} at {} gold on table {}", challenge_.room, challenge_.stake, challenge_.table);
  if (OnChallengeMatch.HasListeners()) OnChallengeMatch.Raise(challenge_.room);
  else JoinChallengeRoom(challenge_.room);
}

void PlayFabManager::JoinChallengeRoom(const std::string& name) {
  net::RoomClient* room = OnlineServices::Instance().room();
  if (!room || !room->connected()) {
    rt::log::warn("challenge: no room service; room {} was not joined", name);
    return;
  }
  if (room->inRoom()) room->leaveRoom();
  joinPending_ = true;
  roomOwner = false;
  proto::rt::RoomOptions options;
  options.maxPlayers = 2;
  options.visible = false;
  options.properties = proto::Json{{"payout", challenge_.stake}, {"isAvailable", false}};
  room->joinOrCreateRoom(name, options);
}

void PlayFabManager::challengeStopped(const std::string& name) {
  ControlAvatars* screen = GameManager::Instance().controlAvatars;
  if (challenge_.stage == Challenge::Stage::Joined && screen && screen->shown() && screen->forChallenge()) {
    // the matching screen says the friend cannot play, then goes
    challenge_ = Challenge{};
    screen->playerRejected = true;
    if (!screen->coinsRunning() || !screen->foundPlayer()) screen->playerDisconnected();
    return;
  }
  bool inRoom = challenge_.stage == Challenge::Stage::Joined;
  std::string room = challenge_.room;
  challenge_ = Challenge{};
  net::RoomClient* client = OnlineServices::Instance().room();
  if (inRoom && client && client->inRoom() && client->room().name == room) client->leaveRoom();
  if (PhotonChatListener* dialog = invitationDialog())
    dialog->showInvitationDialog(PhotonChatListener::kCantPlay, name, "", "");
}
