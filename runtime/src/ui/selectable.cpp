#include "runtime/ui/selectable.h"

#include "runtime/game_object.h"
#include "runtime/render/graphic.h"
#include "runtime/render/image.h"
#include "runtime/time.h"

namespace rt {

namespace {

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void Selectable::awake() {
  if (!targetGraphic) targetGraphic = gameObject().getComponent<Graphic>();
}

void Selectable::onEnable() { refreshState(true); }

void Selectable::onDisable() {
  pointerDown_ = pointerInside_ = false;
  refreshState(true);
}

void Selectable::setInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  if (!value) pointerDown_ = false;
  refreshState(false);
}

Selectable::State Selectable::currentState() const {
  if (!interactable_) return State::Disabled;
  if (isPressed()) return State::Pressed;
  if (selected_) return State::Selected;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

Color Selectable::stateColor(State s) const {
  switch (s) {
    case State::Highlighted: return highlightedColor;
    case State::Pressed: return pressedColor;
    case State::Selected: return selectedColor;
    case State::Disabled: return disabledColor;
    case State::Normal:
    default: return normalColor;
  }
}

const AssetRef* Selectable::stateSprite(State s) const {
  switch (s) {
    case State::Highlighted: return &highlightedSprite;
    case State::Pressed: return &pressedSprite;
    case State::Selected: return &selectedSprite;
    case State::Disabled: return &disabledSprite;
    case State::Normal:
    default: return nullptr;
  }
}

void Selectable::applyTint() {
  if (!targetGraphic) return;
  Color now = targetGraphic->color();
  // a colour set by someone else since our last tint is the new colour under the tint
  if (!hasBase_ || now != applied_) {
    base_ = now;
    hasBase_ = true;
  }
  Color m = tint_;
  m.r *= colorMultiplier;
  m.g *= colorMultiplier;
  m.b *= colorMultiplier;
  applied_ = multiply(base_, m);
  targetGraphic->setColor(applied_);
}

void Selectable::refreshState(bool instant) {
  State s = currentState();
  shown_ = s;
  if (transition == Transition::ColorTint) {
    tintFrom_ = tint_;
    tintTo_ = stateColor(s);
    if (instant || fadeDuration <= 0) {
      tint_ = tintTo_;
      fade_ = 1;
    } else {
      fade_ = 0;
    }
    applyTint();
  } else if (transition == Transition::SpriteSwap) {
    auto* image = dynamic_cast<Image*>(targetGraphic);
    if (!image) return;
    if (!hasBaseSprite_) {
      baseSprite_ = image->sprite;
      hasBaseSprite_ = true;
    }
    const AssetRef* swap = stateSprite(s);
    image->sprite = swap && !swap->empty() ? *swap : baseSprite_;
  }
}

void Selectable::update() {
  if (currentState() != shown_) refreshState(false);
  if (transition != Transition::ColorTint || fade_ >= 1) return;
  fade_ = fadeDuration > 0 ? fade_ + Time::unscaledDeltaTime() / fadeDuration : 1.0f;
  if (fade_ > 1) fade_ = 1;
  tint_ = Color::lerp(tintFrom_, tintTo_, fade_);
  applyTint();
}

void Selectable::onPointerDown(PointerEventData&) {
  if (!isInteractable()) return;
  pointerDown_ = true;
  refreshState(false);
}

void Selectable::onPointerUp(PointerEventData&) {
  pointerDown_ = false;
  refreshState(false);
}

void Selectable::onPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  refreshState(false);
}

void Selectable::onPointerExit(PointerEventData&) {
  pointerInside_ = false;
  refreshState(false);
}

void Selectable::setSelectedLook(bool selected) {
  selected_ = selected;
  refreshState(false);
}

}  // namespace rt
