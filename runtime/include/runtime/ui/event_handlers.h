#pragma once
// What the event system tells interface components. A component takes part
// by deriving from the handler interfaces it needs; the event system looks
// for the handler on the object under the pointer and then up its parents,
// so a button hears touches on its label and icon too.

#include "runtime/math.h"

namespace rt {

class GameObject;

/// One pointer (a finger or the mouse) as the interface sees it.
struct PointerEventData {
  /// The touch's finger id; -1 for the mouse hovering with no button held.
  int pointerId = 0;
  /// Screen pixels, bottom-left origin.
  Vec2 position;
  Vec2 delta;
  Vec2 pressPosition;
  /// The top-most interface object under the pointer (null over the world).
  GameObject* pointerCurrentRaycast = nullptr;
  /// The object whose handlers got pointer down / will get the click.
  GameObject* pointerPress = nullptr;
  /// The object dragging with this pointer.
  GameObject* pointerDrag = nullptr;
  /// The object the pointer is over (for enter and exit).
  GameObject* pointerEnter = nullptr;
  bool dragging = false;
  /// A drag begins only after dragThreshold pixels (a slider clears it to follow at once).
  bool useDragThreshold = true;
  /// Still a click: released over the pressed object with no drag taken over.
  bool eligibleForClick = false;
  int clickCount = 0;
  double clickTime = -1e9;
  /// Wheel movement (scroll events).
  Vec2 scrollDelta;
  /// Set by a handler that has dealt with the event.
  bool used = false;
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void onPointerEnter(PointerEventData& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void onPointerExit(PointerEventData& e) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void onPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void onPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick(PointerEventData& e) = 0;
};
class InitializePotentialDragHandler {
 public:
  virtual ~InitializePotentialDragHandler() = default;
  virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void onBeginDrag(PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void onDrag(PointerEventData& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void onEndDrag(PointerEventData& e) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void onScroll(PointerEventData& e) = 0;
};
class SelectHandler {
 public:
  virtual ~SelectHandler() = default;
  virtual void onSelect() = 0;
};
class DeselectHandler {
 public:
  virtual ~DeselectHandler() = default;
  virtual void onDeselect() = 0;
};

}  // namespace rt
