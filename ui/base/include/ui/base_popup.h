#pragma once
// A dialog that animates in and out and registers itself on the popup stack.
//
// The object's Animator plays "PopupShow" and "PopupClose"; without an
// animator the popup simply takes scale 1 or 0. A popup sets its own scale
// to 0 when it starts, so it stays invisible until first shown. While hidden
// its children are inactive too (texts draw even at scale 0), but the popup
// object itself stays active, so its behaviour starts with the scene.

#include "runtime/behaviour.h"

namespace rt {
class Animator;
}

class BasePopup : public rt::Behaviour {
 public:
  rt::Animator* _animator = nullptr;

  const char* typeName() const override { return "BasePopup"; }

  /// Shows (pushes itself, plays the click) or hides (drops the top entry,
  /// plays the click) the popup; asking for the state it is in changes nothing.
  virtual void Show(bool value);
  /// For buttons in documents: Show(false).
  void Hide() { Show(false); }
  bool showing() const { return _showing; }

 protected:
  void start() override;
  void onDestroy() override;
  /// Plays the click sound on the kept audio controller, if there is one.
  static void playClick();
  /// Activates or deactivates the popup's children.
  void setContentVisible(bool visible);

  bool _showing = false;

 private:
  rt::Routine hideWhenClosed();
};
