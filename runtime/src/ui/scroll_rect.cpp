#include "runtime/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "runtime/game_object.h"
#include "runtime/time.h"
#include "runtime/ui/rect_transform.h"

namespace rt {

namespace {

float& along(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

float rubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return over;
  return (1 - (1 / ((std::fabs(over) * 0.55f / viewSize) + 1))) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards target (the usual game smooth-damp).
float smoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * e;
  float out = target + (change + temp) * e;
  // never overshoot
  if ((target - current > 0) == (out > target)) {
    out = target;
    speed = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

}  // namespace

RectTransform* ScrollRect::view() const {
  return viewport ? viewport : gameObject().getComponent<RectTransform>();
}

bool ScrollRect::bounds(Box& viewBox, Box& contentBox) const {
  RectTransform* v = view();
  if (!v || !content) return false;
  auto vr = v->rect();
  viewBox = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
  auto cr = content->rect();
  Affine2 toScreen = content->localToScreen();
  Vec2 a = v->screenToLocal(toScreen.apply({cr.x, cr.y}));
  Vec2 b = v->screenToLocal(toScreen.apply({cr.x + cr.width, cr.y + cr.height}));
  contentBox = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  // content smaller than the view is treated as filling it, around its pivot
  Vec2 excess = viewBox.size() - contentBox.size();
  for (int axis = 0; axis < 2; ++axis) {
    if (along(excess, axis) > 0) {
      float p = axis == 0 ? content->pivot.x : content->pivot.y;
      along(contentBox.min, axis) -= along(excess, axis) * p;
      along(contentBox.max, axis) += along(excess, axis) * (1 - p);
    }
  }
  return true;
}

Vec2 ScrollRect::offsetFor(Vec2 delta) const {
  Vec2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Box vb, cb;
  if (!bounds(vb, cb)) return offset;
  Vec2 lo = cb.min + delta, hi = cb.max + delta;
  if (horizontal) {
    if (lo.x > vb.min.x) {
      offset.x = vb.min.x - lo.x;
    } else if (hi.x < vb.max.x) {
      offset.x = vb.max.x - hi.x;
    }
  }
  if (vertical) {
    if (hi.y < vb.max.y) {
      offset.y = vb.max.y - hi.y;
    } else if (lo.y > vb.min.y) {
      offset.y = vb.min.y - lo.y;
    }
  }
  return offset;
}

void ScrollRect::setContentPosition(Vec2 p) {
  if (!content) return;
  Vec2 now = content->anchoredPosition();
  if (!horizontal) p.x = now.x;
  if (!vertical) p.y = now.y;
  if (p != now) content->setAnchoredPosition(p);
}

void ScrollRect::onInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::onBeginDrag(PointerEventData& e) {
  RectTransform* v = view();
  if (!v || !content || !isActiveAndEnabled()) return;
  // from where the finger went down, so the content stays under the finger
  pointerStart_ = v->screenToLocal(e.pressPosition);
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  RectTransform* v = view();
  Vec2 pos = contentStart_ + (v->screenToLocal(e.position) - pointerStart_);
  Vec2 offset = offsetFor(pos - content->anchoredPosition());
  pos += offset;
  if (movementType == MovementType::Elastic) {
    Box vb, cb;
    bounds(vb, cb);
    if (offset.x != 0) pos.x -= rubberDelta(offset.x, vb.size().x);
    if (offset.y != 0) pos.y -= rubberDelta(offset.y, vb.size().y);
  }
  setContentPosition(pos);
}

void ScrollRect::onEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::onScroll(PointerEventData& e) {
  if (!content || !isActiveAndEnabled()) return;
  Vec2 d = e.scrollDelta;
  // the wheel turns away from the player: the content moves down, showing what is above
  d.y = -d.y;
  if (vertical && !horizontal) {
    if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
    d.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
    d.y = 0;
  }
  Vec2 pos = content->anchoredPosition() + d * scrollSensitivity;
  if (movementType == MovementType::Clamped) pos += offsetFor(pos - content->anchoredPosition());
  setContentPosition(pos);
}

void ScrollRect::onDisable() {
  dragging_ = false;
  velocity_ = {};
  hasPrevious_ = false;
}

void ScrollRect::lateUpdate() {
  if (!content) return;
  float dt = Time::unscaledDeltaTime();
  Vec2 pos = content->anchoredPosition();
  Vec2 offset = offsetFor({});
  if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{}) && dt > 0) {
    for (int axis = 0; axis < 2; ++axis) {
      float& v = along(velocity_, axis);
      if (movementType == MovementType::Elastic && along(offset, axis) != 0) {
        float p = along(pos, axis);
        along(pos, axis) = smoothDamp(p, p + along(offset, axis), v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        along(pos, axis) += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) pos += offsetFor(pos - content->anchoredPosition());
    setContentPosition(pos);
    pos = content->anchoredPosition();
  }
  if (dragging_ && inertia && hasPrevious_ && dt > 0) {
    Vec2 fresh = (pos - previous_) / dt;
    float k = mathf::clamp01(dt * 10);
    velocity_ = velocity_ + (fresh - velocity_) * k;
  }
  if (!hasPrevious_ || pos != previous_) {
    if (hasPrevious_) onValueChanged.invoke(normalizedPosition());
    previous_ = pos;
    hasPrevious_ = true;
  }
}

Vec2 ScrollRect::normalizedPosition() {
  Box vb, cb;
  if (!bounds(vb, cb)) return {};
  Vec2 out;
  for (int axis = 0; axis < 2; ++axis) {
    float hidden = along(cb.max, axis) - along(cb.min, axis) - (along(vb.max, axis) - along(vb.min, axis));
    float offset = along(vb.min, axis) - along(cb.min, axis);
    if (hidden <= 1e-4f) {
      along(out, axis) = offset > 1e-4f ? 1.0f : 0.0f;
    } else {
      along(out, axis) = offset / hidden;
    }
  }
  return out;
}

void ScrollRect::setNormalized(int axis, float value) {
  Box vb, cb;
  if (!bounds(vb, cb)) return;
  float hidden = along(cb.max, axis) - along(cb.min, axis) - (along(vb.max, axis) - along(vb.min, axis));
  float wantMin = along(vb.min, axis) - value * hidden;
  Vec2 pos = content->anchoredPosition();
  along(pos, axis) += wantMin - along(cb.min, axis);
  if (pos != content->anchoredPosition()) {
    content->setAnchoredPosition(pos);
    velocity_ = {};
  }
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
  setNormalized(0, p.x);
  setNormalized(1, p.y);
}

void ScrollRect::setHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
void ScrollRect::setVerticalNormalizedPosition(float v) { setNormalized(1, v); }

}  // namespace rt
