#pragma once
// Touches on objects in the world. A component that also derives from
// MouseHandler, on an object with a collider, hears about the pointer (the
// mouse, or the first finger) that a ray from the main camera through the
// pointer finds first:
//
//   class ShotPowerScript : public rt::Behaviour, public rt::MouseHandler {
//     void onMouseDown() override { ... }
//     void onMouseDrag() override { ... }
//     void onMouseUp() override { ... }
//   };
//
// The calls come at the start of the frame, before updates:
//   onMouseEnter / onMouseOver (every frame while over it) / onMouseExit;
//   onMouseDown when the pointer goes down over it; onMouseDrag every later
//   frame while that press lasts, wherever the pointer is; onMouseUp when
//   it ends (also when cancelled), then onMouseUpAsButton when it ended
//   over the same object.
// Touches that begin on the interface never reach the world, and the world
// sees nothing under the interface. The pick sees triggers when the physics
// settings' queriesHitTriggers says so (the default) and skips layer 2
// (the layer for objects that should never be picked).

namespace rt {

class MouseHandler {
 public:
  virtual ~MouseHandler() = default;
  virtual void onMouseDown() {}
  virtual void onMouseDrag() {}
  virtual void onMouseUp() {}
  virtual void onMouseUpAsButton() {}
  virtual void onMouseEnter() {}
  virtual void onMouseOver() {}
  virtual void onMouseExit() {}
};

}  // namespace rt
