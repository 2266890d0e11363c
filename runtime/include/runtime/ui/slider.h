#pragma once
// A value between minValue and maxValue, set by pressing or dragging along
// the slider. The fill rectangle stretches from the start to the value and
// the handle sits at the value (both by their anchors, inside their
// parents: the fill area and the handle slide area). Pressing on the handle
// keeps the grip where the finger took it; pressing elsewhere jumps there.

#include <vector>

#include "runtime/ui/selectable.h"
#include "runtime/ui/ui_event.h"

namespace rt {

class RectTransform;

class Slider : public Selectable, public InitializePotentialDragHandler, public DragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  RectTransform* fillRect = nullptr;
  RectTransform* handleRect = nullptr;
  Direction direction = Direction::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  UiEvent<float> onValueChanged;

  const char* typeName() const override { return "Slider"; }

  float value() const { return value_; }
  /// Clamps (and rounds with wholeNumbers); notify false changes it silently.
  void setValue(float v, bool notify = true);
  /// Documents set the value before the range may be known; it is clamped when the slider wakes.
  void setValueField(float v) { value_ = v; }
  /// The value as a fraction 0..1 of the range.
  float normalizedValue() const;
  void setNormalizedValue(float n, bool notify = true);
  void setOnValueChangedCalls(std::vector<PersistentCall> calls) { onValueChanged.calls = std::move(calls); }

  void onPointerDown(PointerEventData& e) override;
  void onInitializePotentialDrag(PointerEventData& e) override;
  void onDrag(PointerEventData& e) override;

 protected:
  void start() override;
  void onEnable() override;

 private:
  float clampValue(float v) const;
  void updateVisuals();
  void updateDrag(Vec2 screenPoint);
  RectTransform* clickRect() const;
  int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

  float value_ = 0;
  Vec2 grip_;
};

}  // namespace rt
