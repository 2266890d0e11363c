#include "ui/ui_base_components.h"

#include "runtime/audio/audio_source.h"
#include "runtime/component_registry.h"
#include "runtime/tween/animator.h"
#include "runtime/ui/ui_event.h"
#include "ui/audio_controller.h"
#include "ui/base_popup.h"

void registerUiBaseComponents(rt::ComponentRegistry& r) {
  r.add<BasePopup>("BasePopup").field("_animator", &BasePopup::_animator);
  rt::UiActions::add<BasePopup>("BasePopup", "Show", &BasePopup::Show);
  rt::UiActions::add<BasePopup>("BasePopup", "Hide", &BasePopup::Hide);
  r.add<AudioController>("AudioController")
      .field("_audioEffect", &AudioController::_audioEffect)
      .field("_clip", &AudioController::_clip);
  rt::UiActions::add<AudioController>("AudioController", "PlayEffect", &AudioController::PlayEffect);
}
