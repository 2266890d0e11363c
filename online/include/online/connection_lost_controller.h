#pragma once
// The login scene's start without network, and the connection-lost dialog.
// With no server to reach, the splash shows why and the menu follows after
// a few seconds; everything offline plays. Kept across scene loads.

#include <string>

#include "runtime/behaviour.h"

namespace rt {
class GameObject;
class Text;
}
class FacebookManager;

class ConnectionLostController : public rt::Behaviour {
 public:
  /// Seconds the splash shows before the menu when there is no network.
  static constexpr float kOfflineMenuDelay = 3.0f;

  const char* typeName() const override { return "ConnectionLostController"; }

  /// The connection-lost dialog (hidden until shown).
  rt::GameObject* canvas = nullptr;
  /// The login scene's controller while that scene is up.
  FacebookManager* _FacebookManager = nullptr;

  /// The dialog's line (what was lost).
  rt::Text* message = nullptr;

  void showDialog();
  /// Closes the dialog (its OK button); the game goes on.
  void hideDialog();
  /// The connection to the server went during play: the next login scene
  /// says so in the dialog while the game logs in again.
  static void NoteConnectionLost() { lostPending_ = true; }
  static constexpr const char* kLostMessage =
      "The connection to the game server was lost. You can play offline; the game logs in again when the server is back.";
  /// Quits the game (the dialog's button).
  void closeApp();
  void destroy();

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  rt::Routine _WaitToLoadMenu();
  void startOffline(const std::string& line);
  bool waiting_ = false;
  static inline bool lostPending_ = false;
  std::uint64_t unreachableSub_ = 0;
};
