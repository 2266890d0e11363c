#pragma once
// The power meter beside the table: pull the small cue down, the table cue
// slides back by half the pull, release to shoot with 0-50 steps.

#include "runtime/behaviour.h"
#include "runtime/input/mouse_handler.h"
#include "runtime/math.h"

namespace rt {
class Animator;
class BoxCollider;
class SpriteRenderer;
}  // namespace rt
class CueController;

class ShotPowerScript : public rt::Behaviour, public rt::MouseHandler {
 public:
  static constexpr int kFullSteps = 50;
  static constexpr float kGateSeconds = 1.2f;

  CueController* cueScript = nullptr;
  rt::GameObject* cue = nullptr;
  rt::Vec3 initialPos;
  rt::Vec3 initMainCuePosLocal;
  rt::GameObject* posEnd = nullptr;
  rt::GameObject* cueMain = nullptr;
  rt::GameObject* cueMainMoveTo = nullptr;
  rt::Vec3 initMainCuePos, initMainCouPositionDetector;
  rt::SpriteRenderer* shotColorIndicator = nullptr;
  rt::Color initColor;
  rt::GameObject* mainObject = nullptr;
  rt::Animator* anim = nullptr;
  bool mouseDown = false;
  float initYPos = 0;
  bool deactivateDone = false;
  bool AI = false;
  rt::Vec3 positionMouseOver;
  rt::BoxCollider* _shotBG = nullptr;

  void onMouseDown() override;
  void onMouseUp() override;
  /// The computer's press, at the given world y.
  void _OnMouseDown(float initYPosssss);
  void resetCue();
  void deactivate() { mouseDown = false; }
  void setIndicatorColor();
  rt::Routine _UpdateCuePosInit(float time);
  /// The computer's press, pull and full-power release.
  rt::Routine ShotPowerFullAI();
  /// The Pro level's release: the meter pulled to `steps` over a moment and
  /// let go there, as a person's release at that pull.
  rt::Routine ShotPowerAI(int steps);
  /// Steps for the slider cue at world y (0-50).
  int stepsForSliderY(float y) const;
  /// Switches the meter's touch area on or off.
  void setTouchArea(bool on);

 protected:
  void start() override;
  void update() override;

 private:
  void press(float y);
  void release();
  /// Releases the shot with the steps already set (the common tail of a release).
  void releaseShot(bool againstComputer);
  void putCuesBack();
  float pointerWorldY() const;
};
