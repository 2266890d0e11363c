#pragma once
// The spin control: a big picture of the cue ball with a dot. Dragging the
// dot off centre moves the point the strike hits: top, back and side spin.

#include "runtime/behaviour.h"
#include "runtime/input/mouse_handler.h"
#include "runtime/math.h"

namespace rt {
class Animator;
class BoxCollider;
class Collider;
class SpriteRenderer;
}  // namespace rt
class CueController;

class SpinController : public rt::Behaviour, public rt::MouseHandler {
 public:
  static constexpr float kDotLimit = 1.65f;
  static constexpr float kOffsetDivisor = 20.0f;

  rt::GameObject* bigCueSpin = nullptr;
  rt::GameObject* cueSpin = nullptr;
  rt::GameObject* circle1 = nullptr;
  rt::GameObject* circle2 = nullptr;
  rt::GameObject* blackRect = nullptr;
  rt::BoxCollider* rectCollider = nullptr;
  rt::Animator* anim2 = nullptr;
  rt::Animator* anim = nullptr;
  CueController* cueControllerScript = nullptr;
  rt::Vec3 localPosInit;
  rt::Vec3 initialPosStart;
  rt::Vec3 initialPos, initialPosCircle2;
  rt::Vec3 centerStart;
  bool fT = false;
  bool mouseDown = false;
  bool firstTouchDone = false;

  void onMouseDown() override;
  void onMouseOver() override;
  void onMouseUp() override;
  void resetPositions();
  void hideController();
  /// The opponent's dot, mirrored on this device.
  void changePositionOpponent(rt::Vec3 pos);
  /// Moves the dot to a world point on the big picture, as a drag does.
  void dragTo(rt::Vec3 worldPoint);
  /// Puts the pictures at their usual sorting orders (4, 4, 5, 5) or in front (7, 8).
  void setSortingOrders(bool inFront);

 protected:
  void start() override;
};

/// On the small spin picture: a press opens the big one.
class CueSpinShow : public rt::Behaviour, public rt::MouseHandler {
 public:
  rt::GameObject* bigCueSpin = nullptr;
  rt::GameObject* cueSpin = nullptr;
  rt::GameObject* circle1 = nullptr;
  rt::GameObject* circle2 = nullptr;
  rt::GameObject* blackRect = nullptr;
  rt::Animator* anim = nullptr;
  rt::Animator* anim2 = nullptr;
  CueController* cueControllerScript = nullptr;

  void onMouseDown() override;

 protected:
  void start() override;
};

/// On the backdrop behind the big spin picture.
class CueSpinBackgroundController : public rt::Behaviour, public rt::MouseHandler {
 public:
  rt::BoxCollider* coll = nullptr;
  SpinController* spinController = nullptr;
  void enableCollider();
  void disableCollider();
  /// A press on the backdrop (outside the big picture) closes it.
  void onMouseDown() override;

 protected:
  void start() override;
};
