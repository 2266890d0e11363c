#include "online/photon_chat_listener.h"

#include "match/game_manager.h"
#include "online/playfab_manager.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/text.h"
#include "runtime/tween/animator.h"
#include "ui/audio_controller.h"
#include "ui/scene_parts.h"

void PhotonChatListener::start() {
  GameManager::Instance().invitationDialog = &gameObject();
  setActive(panel, false);
}

void PhotonChatListener::onDestroy() {
  GameManager& gm = GameManager::Instance();
  if (gm.invitationDialog == &gameObject()) gm.invitationDialog = nullptr;
}

// a message shown again meanwhile cancels this
void PhotonChatListener::closePanel() { setActive(panel, false); }

bool PhotonChatListener::shown() const { return panel && panel->activeInHierarchy(); }

void PhotonChatListener::show(const std::string& message, bool answerable) {
  setText(text, message);
  setActive(acceptButton, answerable);
  setActive(rejectButton, answerable);
  setActive(okButton, !answerable);
  setText(payoutCoinsText, std::to_string(GameManager::Instance().payoutCoins));
  setText(tableText, "");
  cancelInvoke(&PhotonChatListener::closePanel);
  setActive(panel, true);
  if (animator) animator->play("InvitationDialogShow", true);
}

void PhotonChatListener::showInvitationDialog(int kind, const std::string& name, const std::string& id,
                                              const std::string& room) {
  switch (kind) {
    case kInvited:
    case kAccepted: {
      type = kind == kInvited ? "invited" : "accepted";
      senderID = id;
      roomName = room;
      // the stake shown is the challenge's, not whatever the menu chose last
      show(name + (kind == kInvited ? " invited you to game" : " accepted your invitation"), true);
      if (PlayFabManager* s = GameManager::Instance().playfabManager; s && s->challengeStake() > 0) {
        setText(payoutCoinsText, std::to_string(s->challengeStake()));
        auto table = static_cast<std::size_t>(s->challengeTable());
        setText(tableText, table < tableNames.size() ? tableNames[table] + " table" : std::string());
      }
      return;
    }
    case kCantPlay:
      type.clear();
      show(name + " can't play right now", false);
      return;
    default:
      rt::log::warn("invitation dialog: no kind {}", kind);
  }
}

void PhotonChatListener::showNotice(const std::string& message) {
  type.clear();
  show(message, false);
}

void PhotonChatListener::hideDialog(const std::string& a) {
  AudioController::Play(0);
  if (animator) animator->play("InvitationDialogHide", true);
  // the panel goes once it has shrunk away
  invoke(&PhotonChatListener::closePanel, kHideSeconds);
  std::string answered = std::exchange(type, {});
  if (answered.empty() || (a != "accepted" && a != "rejected")) return;
  if (PlayFabManager* s = GameManager::Instance().playfabManager) s->answerInvitation(a);
}
