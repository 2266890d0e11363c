#include "ui/base_popup.h"

#include "runtime/game_object.h"
#include "runtime/tween/animator.h"
#include "ui/audio_controller.h"
#include "ui/popup_manager.h"

void BasePopup::Show(bool value) {
  if (!_animator) _animator = gameObject().getComponent<rt::Animator>();
  if (value && !_showing) {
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
    } else {
      transform().setLocalScale({0, 0, 0});
    }
    PopupManager::Instance().RemovePopup();
    playClick();
  }
  _showing = value;
}

void BasePopup::start() {
  // a popup shown before its first frame (at scene start) keeps its show animation
  if (!_showing) transform().setLocalScale({0, 0, 0});
}

void BasePopup::onDestroy() {
  // the stack must never point at a popup that is gone (a scene left with a dialog open)
  PopupManager::Instance().Forget(this);
}

void BasePopup::playClick() { AudioController::Play(0); }
