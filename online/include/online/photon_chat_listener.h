#pragma once
// The menu's invitation dialog: a friend's challenge ("... invited you to
// game"), the friend's acceptance of ours ("... accepted your invitation"),
// a refusal ("... can't play right now"), and the notices that end a
// challenge here. Accept and reject answer through the online session.

#include <string>
#include <vector>

#include "runtime/behaviour.h"

namespace rt {
class Animator;
class GameObject;
class Text;
}  // namespace rt

class PhotonChatListener : public rt::Behaviour {
 public:
  /// The kinds of showInvitationDialog.
  static constexpr int kInvited = 0;
  static constexpr int kCantPlay = 1;
  static constexpr int kAccepted = 2;

  const char* typeName() const override { return "PhotonChatListener"; }

  // ---- scene settings ----
  rt::Animator* animator = nullptr;
  rt::Text* text = nullptr;
  rt::GameObject* okButton = nullptr;
  rt::GameObject* rejectButton = nullptr;
  rt::GameObject* acceptButton = nullptr;
  rt::GameObject* matchPlayersCanvas = nullptr;
  rt::GameObject* friendsCanvas = nullptr;
  rt::GameObject* menuCanvas = nullptr;
  rt::GameObject* gameTitle = nullptr;
  rt::Text* payoutCoinsText = nullptr;
  /// The challenge's table by name ("MACAO table"), from tableNames.
  rt::Text* tableText = nullptr;
  std::vector<std::string> tableNames;
  /// The panel the animations show and hide.
  rt::GameObject* panel = nullptr;

  // ---- state ----
  std::string senderID;
  std::string roomName;
  std::string type;

  void showInvitationDialog(int kind, const std::string& name, const std::string& id, const std::string& room);
  /// A notice with only OK (the challenge ended here, and why).
  void showNotice(const std::string& message);
  /// The buttons: "accepted" or "rejected" answer the challenge; "ok" closes.
  void hideDialog(const std::string& a);
  bool shown() const;

 protected:
  void start() override;
  void onDestroy() override;

 private:
  static constexpr float kHideSeconds = 0.25f;
  void show(const std::string& message, bool answerable);
  void closePanel();
};
