#pragma once
// The questions: "quit the game?" of the menu, and "leave the match?" of the
// game scene, which has its own entrance (a dimmed background and a panel
// that grows in). The plain notice is in ui/notice_popup.h.

#include <string>

#include "ui/notice_popup.h"

namespace rt {
class Text;
class Button;
class GameObject;
}  // namespace rt

class NoticeExitPopupBase : public NoticePopupBase {
 public:
  const char* typeName() const override { return "NoticeExitPopupBase"; }
};

class NoticeExitMainMenuPopup : public NoticeExitPopupBase {
 public:
  const char* typeName() const override { return "NoticeExitMainMenuPopup"; }
  /// Plays the click and quits the game.
  void OnExitButton();
};

class NoticeExitGamePlayPopup : public NoticeExitPopupBase {
 public:
  static constexpr float kTweenSeconds = 0.5f;

  /// The dimmed background's button (it closes the popup when pressed).
  rt::Button* _eventBG = nullptr;
  /// The panel that grows in and out.
  rt::GameObject* _popup = nullptr;
  rt::GameObject* _blackBG = nullptr;
  /// The panel's full scale (smaller on small screens).
  float _basicRatio = 1;
  /// The question by the kind of match: only an online match takes a stake.
  std::string onlineMessage = "Leave this match? The stake is not returned.";
  std::string computerMessage = "Leave this match? It ends without a prize.";
  std::string practiceMessage = "Leave this practice game?";
  /// The question for the match being played now.
  const std::string& messageForMatch() const;

  const char* typeName() const override { return "NoticeExitGamePlayPopup"; }
  void Show(bool value) override;
  void UpdateRatioScale(float ratio) { _basicRatio = ratio; }
  /// The leave button: gives up the match and goes back to the menu with a fresh match state.
  void LeaveMatch();

 protected:
  void awake() override;
};
