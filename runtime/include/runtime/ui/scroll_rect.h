#pragma once
// A scroll view: dragging moves `content` inside `viewport` (which clips it
// with a RectMask2D and catches touches with an Image). Past the content's
// edge the content stretches back (Elastic), stops (Clamped) or goes on
// (Unrestricted); let go, it keeps gliding with inertia. The content should
// be a child of the viewport, so both share layout units.
//
// normalizedPosition runs from 0 to 1 along each axis: x 0 shows the
// content's left edge, 1 its right; y 0 shows its bottom, 1 its top.

#include <vector>

#include "runtime/behaviour.h"
#include "runtime/ui/event_handlers.h"
#include "runtime/ui/ui_event.h"

namespace rt {

class RectTransform;

class ScrollRect : public Behaviour,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  RectTransform* content = nullptr;
  /// The visible area; this object's rect transform when not set.
  RectTransform* viewport = nullptr;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  /// Seconds the content takes to spring back.
  float elasticity = 0.1f;
  bool inertia = true;
  /// Fraction of speed kept after one second of gliding.
  float decelerationRate = 0.135f;
  /// Layout units per wheel step.
  float scrollSensitivity = 40;
  /// Raised with normalizedPosition whenever the content moves.
  UiEvent<Vec2> onValueChanged;

  const char* typeName() const override { return "ScrollRect"; }

  Vec2 normalizedPosition();
  void setNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void setHorizontalNormalizedPosition(float v);
  void setVerticalNormalizedPosition(float v);
  Vec2 velocity() const { return velocity_; }
  void setVelocity(Vec2 v) { velocity_ = v; }
  void stopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  void onInitializePotentialDrag(PointerEventData& e) override;
  void onBeginDrag(PointerEventData& e) override;
  void onDrag(PointerEventData& e) override;
  void onEndDrag(PointerEventData& e) override;
  void onScroll(PointerEventData& e) override;

 protected:
  void lateUpdate() override;
  void onDisable() override;

 private:
  struct Box {
    Vec2 min, max;
    Vec2 size() const { return max - min; }
  };
  RectTransform* view() const;
  // content and view in the viewport's space
  bool bounds(Box& viewBox, Box& contentBox) const;
  Vec2 offsetFor(Vec2 delta) const;
  void setContentPosition(Vec2 p);
  void setNormalized(int axis, float value);

  bool dragging_ = false;
  Vec2 pointerStart_, contentStart_;
  Vec2 velocity_;
  Vec2 previous_;
  bool hasPrevious_ = false;
};

}  // namespace rt
