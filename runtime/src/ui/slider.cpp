#include "runtime/ui/slider.h"

#include <cmath>

#include "runtime/ui/rect_transform.h"

namespace rt {

namespace {

float& along(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

void Slider::start() {
  value_ = clampValue(value_);
  updateVisuals();
}

void Slider::onEnable() {
  Selectable::onEnable();
  value_ = clampValue(value_);
  updateVisuals();
}

float Slider::clampValue(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = mathf::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::setValue(float v, bool notify) {
  v = clampValue(v);
  if (v == value_) {
    updateVisuals();
    return;
  }
  value_ = v;
  updateVisuals();
  if (notify) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return mathf::clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float n, bool notify) {
  setValue(mathf::lerpUnclamped(minValue, maxValue, mathf::clamp01(n)), notify);
}

void Slider::updateVisuals() {
  float n = normalizedValue();
  int a = axis();
  if (fillRect) {
    Vec2 lo{0, 0}, hi{1, 1};
    if (reversed()) {
      along(lo, a) = 1 - n;
    } else {
      along(hi, a) = n;
    }
    fillRect->anchorMin = lo;
    fillRect->anchorMax = hi;
  }
  if (handleRect) {
    Vec2 lo{0, 0}, hi{1, 1};
    along(lo, a) = along(hi, a) = reversed() ? 1 - n : n;
    handleRect->anchorMin = lo;
    handleRect->anchorMax = hi;
  }
}

RectTransform* Slider::clickRect() const {
  if (handleRect && handleRect->parentRect()) return handleRect->parentRect();
  if (fillRect && fillRect->parentRect()) return fillRect->parentRect();
  return gameObject().getComponent<RectTransform>();
}

void Slider::updateDrag(Vec2 screenPoint) {
  RectTransform* area = clickRect();
  if (!area) return;
  Vec2 p = area->screenToLocal(screenPoint) - grip_;
  auto r = area->rect();
  Vec2 origin{r.x, r.y}, size{r.width, r.height};
  int a = axis();
  if (along(size, a) <= 0) return;
  float n = mathf::clamp01((along(p, a) - along(origin, a)) / along(size, a));
  setNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::onPointerDown(PointerEventData& e) {
  Selectable::onPointerDown(e);
  if (!isInteractable()) return;
  grip_ = {};
  RectTransform* area = clickRect();
  if (handleRect && area && handleRect->containsScreenPoint(e.position)) {
    // keep the finger where it took the handle
    auto hr = handleRect->rect();
    Vec2 centre = handleRect->localToScreen().apply({hr.x + hr.width / 2, hr.y + hr.height / 2});
    grip_ = area->screenToLocal(e.position) - area->screenToLocal(centre);
  } else {
    updateDrag(e.position);
  }
}

void Slider::onInitializePotentialDrag(PointerEventData& e) {
  // the value follows the finger from its first movement
  e.useDragThreshold = false;
}

void Slider::onDrag(PointerEventData& e) {
  if (!isInteractable()) return;
  updateDrag(e.position);
}

}  // namespace rt
