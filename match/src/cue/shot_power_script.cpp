#include "match/shot_power_script.h"

#include <algorithm>
#include <cmath>

#include "economy/game_config.h"
#include "match/cue_controller.h"
#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "online/match_events.h"
#include "runtime/engine.h"
#include "runtime/input/input.h"
#include "runtime/physics/collider.h"
#include "runtime/random.h"
#include "runtime/render/camera.h"
#include "runtime/render/sprite_renderer.h"
#include "runtime/tween/animator.h"
#include "ui/delay_time_manager.h"

namespace {
bool againstComputersTurn() {
  GameManager& gm = GameManager::Instance();
  return gm.GameMode() == GameMode::_8Ball && gm.offlineMode && gm.offlinePlayerTurn == 2;
}
bool againstComputer() {
  GameManager& gm = GameManager::Instance();
  return gm.GameMode() == GameMode::_8Ball && gm.offlineMode;
}
}  // namespace

void ShotPowerScript::start() {
  if (!cueScript) {
    if (rt::GameObject* white = rt::GameObject::find("WhiteBall")) cueScript = white->getComponent<CueController>();
  }
  if (cue) {
    initialPos = cue->transform().position();
    initMainCuePosLocal = cue->transform().localPosition();
  }
  setIndicatorColor();
  if (shotColorIndicator) initColor = shotColorIndicator->color();
  if (!anim) anim = (mainObject ? *mainObject : gameObject()).getComponent<rt::Animator>();
  if (!_shotBG) _shotBG = gameObject().getComponent<rt::BoxCollider>();
  if (anim) anim->play(GameManager::Instance().roomOwner ? "MakeVisible" : "ShotPowerAnimation");
}

float ShotPowerScript::pointerWorldY() const {
  rt::Camera* camera = rt::Camera::main();
  return camera ? camera->screenToWorldPoint(rt::Input::mousePosition()).y : 0.0f;
}

void ShotPowerScript::setIndicatorColor() {
  if (!shotColorIndicator || !cue) return;
  float g = (std::fabs(cue->transform().position().y - initialPos.y) * 45 + 80) / 255;
  shotColorIndicator->setColor({g, g, g, shotColorIndicator->color().a});
}

void ShotPowerScript::setTouchArea(bool on) {
  if (_shotBG) _shotBG->setEnabled(on);
}

int ShotPowerScript::stepsForSliderY(float y) const {
  float length = (posEnd ? posEnd->transform().position().y : initialPos.y) - initialPos.y;
  if (length == 0) return 0;
  return static_cast<int>(std::fabs((y - initialPos.y) / length) * kFullSteps);
}

void ShotPowerScript::onMouseDown() { press(pointerWorldY()); }

void ShotPowerScript::_OnMouseDown(float initYPosssss) { press(initYPosssss); }

void ShotPowerScript::press(float y) {
  if (cueScript && cueScript->ballsInMovement) return;
  mouseDown = true;
  initYPos = y;
  deactivateDone = false;
  if (cueMain) initMainCuePos = cueMain->transform().position();
  if (cueMainMoveTo) initMainCouPositionDetector = cueMainMoveTo->transform().position();
  if (cueScript) cueScript->showBallHand(false, false);
}

void ShotPowerScript::update() {
  if (!DelayTimeManager::CheckCanUse(GameConfig::KEY_PLAYER::KEY_BILL_CAN_USE_SHOT_POWER, kGateSeconds)) return;
  if (!mouseDown || deactivateDone || !cueScript || !cueScript->isServer || !cue) return;
  float t = AI ? positionMouseOver.y : pointerWorldY();
  float newY = initialPos.y + (t - initYPos);
  float endY = posEnd ? posEnd->transform().position().y : initialPos.y;
  rt::Vec3 p = cue->transform().position();
  if (newY > initialPos.y) {
    newY = initialPos.y;
  } else if (newY <= endY) {
    newY = endY;
  }
  cue->transform().setPosition({p.x, newY, p.z});
  if (cueMain && cueMainMoveTo) {
    // back from where it was at the press, towards its slide target, never past it
    rt::Vec3 toTarget = initMainCouPositionDetector - initMainCuePos;
    float room = toTarget.magnitude();
    float slide = std::min((initialPos.y - newY) * 0.5f, room);
    if (room > 0) cueMain->transform().setPosition(initMainCuePos + toTarget / room * slide);
    if (!GameManager::Instance().offlineMode) {
      rt::Vec3 at = cueMain->transform().position();
      match_events::raiseAiming(NameEventRaise::SyncCuePositionShot, proto::Vec3{at.x, at.y, at.z},
                                gameObject().engine().time().time);
    }
  }
  setIndicatorColor();
}

rt::Routine ShotPowerScript::ShotPowerAI(int steps) {
  co_await rt::WaitForFixedUpdate{};
  AI = true;
  _OnMouseDown(initialPos.y);
  float length = (posEnd ? posEnd->transform().position().y : initialPos.y) - initialPos.y;
  float pull = length * static_cast<float>(std::clamp(steps, 1, kFullSteps)) / kFullSteps;
  constexpr int kPullFrames = 25;
  for (int i = 1; i <= kPullFrames; ++i) {
    positionMouseOver.y = initialPos.y + pull * static_cast<float>(i) / kPullFrames;
    co_await rt::WaitForSeconds{0.02f};
  }
  co_await rt::WaitForSeconds{0.3f};
  if (!cueScript) co_return;
  cueScript->steps = std::clamp(steps, 1, kFullSteps);
  invoke(&ShotPowerScript::deactivate, 0.5f);
  deactivateDone = true;
  releaseShot(false);
}

void ShotPowerScript::onMouseUp() {
  if (AI) return;  // the computer releases by itself
  release();
}

void ShotPowerScript::release() {
  GameManager& gm = GameManager::Instance();
  GameControllerScript* clock = gm.gameControllerScript;
  if (againstComputersTurn() || (cueScript && cueScript->ballsInMovement)) {
    resetCue();
    if (gm.offlineMode) setTouchArea(false);
    return;
  }
  if (gm.stopTimer || !cueScript || !cueScript->isServer) {
    if (clock) clock->UpdateCircleHighlightBall(gm.ownSolids());
    deactivateDone = true;
    invoke(&ShotPowerScript::deactivate, 0.5f);
    resetCue();
    return;
  }
  invoke(&ShotPowerScript::deactivate, 0.5f);
  deactivateDone = true;
  cueScript->steps = cue ? stepsForSliderY(cue->transform().position().y) : 0;
  releaseShot(againstComputer());
}

void ShotPowerScript::releaseShot(bool vsComputer) {
  GameManager& gm = GameManager::Instance();
  GameControllerScript* clock = gm.gameControllerScript;
  gm.IsFirstCue = true;
  if (cueScript->steps <= 0) {
    setTouchArea(true);
    if (clock) clock->UpdateCircleHighlightBall(gm.ownSolids());
  } else {
    AI = false;
    if (anim) anim->play("ShotPowerAnimation");
    cueScript->shouldShot = true;
    cueScript->startShoot = true;
    if (cueMain) {
      if (auto* sprite = cueMain->getComponent<rt::SpriteRenderer>()) sprite->setEnabled(false);
    }
    startCoroutine(_UpdateCuePosInit(1));
    if (vsComputer) setTouchArea(false);
    if (clock) clock->HideCircleHighlightBall();
  }
  putCuesBack();
}

void ShotPowerScript::putCuesBack() {
  if (cue) {
    rt::Vec3 p = cue->transform().position();
    cue->transform().setPosition({p.x, initialPos.y, p.z});
  }
  if (cueMain) cueMain->transform().setPosition(initMainCuePos);
  if (shotColorIndicator) shotColorIndicator->setColor(initColor);
}

void ShotPowerScript::resetCue() {
  if (!mouseDown) return;
  putCuesBack();
}

rt::Routine ShotPowerScript::_UpdateCuePosInit(float time) {
  while (time > 0) {
    time -= 0.02f;
    if (cue) cue->transform().setLocalPosition(initMainCuePosLocal);
    co_await rt::WaitForSeconds{0.02f};
  }
}

rt::Routine ShotPowerScript::ShotPowerFullAI() {
  co_await rt::WaitForFixedUpdate{};
  int n = rt::Random::range(50, 100);
  AI = true;
  _OnMouseDown(initialPos.y);
  float dragStep = (posEnd ? posEnd->transform().position().y : initialPos.y) - initialPos.y;
  for (int i = 0; i < n; ++i) {
    positionMouseOver.y = dragStep * static_cast<float>(i);
    co_await rt::WaitForSeconds{0.02f};
  }
  positionMouseOver.y = -6;
  if (!cueScript) co_return;
  cueScript->steps = kFullSteps;
  invoke(&ShotPowerScript::deactivate, 0.5f);
  deactivateDone = true;
  releaseShot(false);
}
