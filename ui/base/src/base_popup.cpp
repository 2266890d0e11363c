#include "ui/base_popup.h"

#include "runtime/game_object.h"
#include "runtime/tween/animator.h"
#include "ui/audio_controller.h"
#include "ui/popup_manager.h"

void BasePopup::Show(bool value) {
  if (!_animator) _animator = gameObject().getComponent<rt::Animator>();
  if (value && !_showing) {
    setContentVisible(true);
    if (_animator) {
      _animator->play("PopupShow", true);
    } else {
      transform().setLocalScale({1, 1, 1});
    }
    PopupManager::Instance().AddPopupShow(this);
    playClick();
  } else if (!value && _showing) {
    if (_animator) {
      _animator->play("PopupClose", true);
      startCoroutine(hideWhenClosed());
    } else {
      transform().setLocalScale({0, 0, 0});
      setContentVisible(false);
    }
    PopupManager::Instance().RemovePopup();
    playClick();
  }
  _showing = value;
}

void BasePopup::start() {
  // a popup shown before its first frame (at scene start) keeps its show animation
  if (!_showing) {
    transform().setLocalScale({0, 0, 0});
    setContentVisible(false);
  }
}

void BasePopup::setContentVisible(bool visible) {
  for (rt::Transform* child : transform().children()) child->gameObject().setActive(visible);
}

rt::Routine BasePopup::hideWhenClosed() {
  rt::Animator* animator = _animator;
  co_await rt::WaitWhile{[animator] { return animator->currentState() == "PopupClose" && animator->isPlaying(); }};
  // shown again while it was closing
  if (!_showing) setContentVisible(false);
}

void BasePopup::onDestroy() {
  // the stack must never point at a popup that is gone (a scene left with a dialog open)
  PopupManager::Instance().Forget(this);
}

void BasePopup::playClick() { AudioController::Play(0); }
