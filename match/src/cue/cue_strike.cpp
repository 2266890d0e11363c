// The strike: one impulse at the spin point, the first-contact correction
// that makes the cue ball meet the object ball where the aid showed, and the
// cue picture on the table.

#include <cmath>
#include <cstdio>

#include "match/cue_controller.h"
#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "match/strike.h"
#include "online/match_events.h"
#include "runtime/audio/audio_source.h"
#include "runtime/engine.h"
#include "runtime/physics/rigidbody.h"
#include "runtime/render/line_renderer.h"
#include "runtime/render/sprite_renderer.h"

rt::Vec3 CueController::strikeImpulse(rt::Vec3 dir) const {
  return ::strikeImpulse(dir, steps, GameManager::Instance().cuePowerUsing, powerCurve());
}

void CueController::shotMyTurn() {
  GameManager& gm = GameManager::Instance();
  if (!gm.opponentActive || gm.stopTimer || !shouldShot || steps <= 0 || !isServer) return;
  shotMyTurnDone = true;
  turnGivenNotStruck = false;
  for (rt::GameObject* ball : gm.balls) {
    if (auto* body = ball ? ball->getComponent<rt::Rigidbody>() : nullptr) body->setMaxAngularVelocity(150);
  }
  startShoot = false;
  opponentBallsStoped = false;
  if (!myRigidbody) return;
  myRigidbody->setVelocity({});
  myRigidbody->setAngularVelocity({});

  rt::Vec3 dir = cue && posDetector ? cue->transform().position() - posDetector->transform().position() : aimDirection();
  dir = dir.normalized();
  dir.z = 0;
  // every strike starts on the layer its own shot needs: a shot that stopped
  // short of its aimed ball never reached the correction that ends the travel,
  // and the cue ball must not pass through the balls of the next one
  gameObject().setLayer(ballCollideFirst ? kCueBallTravelLayer : kCueBallLayer);
  initShotPos = transform().position();
  circleShotPos = circle ? circle->transform().position() : endPosition;
  shotDirection = dir;
  firstContactShotPos = {circleShotPos.x, circleShotPos.y};
  if (ballCollideFirst && hitInfo.object) {
    rt::Vec3 aimed = hitInfo.object->transform().position();
    firstContactShotPos = firstContactPlace(firstContactShotPos, {aimed.x, aimed.y}, radius, dir);
  }

  rt::Vec3 force = strikeImpulse(dir);
  if (!audioSources.empty() && audioSources.back()) {
    audioSources.back()->setVolume((std::fabs(force.x) + std::fabs(force.y) + std::fabs(force.z)) / 1.8f);
    audioSources.back()->play();
  }
  if (gameControllerScript) gameControllerScript->stopSound();

  rt::Vec3 point = strikePoint(transform().position(), dir, {trickShotAdd.y, trickShotAdd.z});
  myRigidbody->wakeUp();
  myRigidbody->addForceAtPosition(force, point, rt::ForceMode::Impulse);

  ballsInMovement = true;
  // the shot was released on this device (the computer's too): its snapshots go out
  canRun = true;
  gm.setHasCueInHand(false);
  if (!gm.offlineMode) {
    match_events::raise(NameEventRaise::SyncCueShot,
                        std::vector<proto::Vec3>{{force.x, force.y, force.z}, {point.x, point.y, point.z}});
  }
  HideAllControllers();
  gm.stopTimer = true;
  dataSent = true;
  shouldShot = false;
  if (onStruck) onStruck();
}

void CueController::checkFirstCollision() {
  if (!ballCollideFirst || gameObject().layer() != kCueBallTravelLayer) return;
  rt::Physics* world = physics();
  if (!world) return;
  rt::Vec3 moved = transform().position() - initShotPos;
  float length = moved.magnitude();
  rt::RaycastHit hit;
  if (world->sphereCast(initShotPos, radius, shotDirection, hit, length, layerMask, rt::QueryTriggers::Ignore) &&
      hit.collider && hit.object && hit.object->tag() != gameObject().tag() && !hit.collider->isTrigger()) {
    rt::Vec3 p = transform().position();
    rt::Vec3 at{firstContactShotPos.x, firstContactShotPos.y, p.z};
    if (myRigidbody) {
      myRigidbody->setPosition(at);
    } else {
      transform().setPosition(at);
    }
    gameObject().setLayer(kCueBallLayer);
  }
}

void CueController::changeCueImage(int index, int force, int aim, int time) {
  GameManager& gm = GameManager::Instance();
  if (cue) {
    if (auto* sprite = cue->getComponent<rt::SpriteRenderer>()) {
      if (index >= 0 && static_cast<std::size_t>(index) < cueTextures.size()) {
        sprite->sprite = cueTextures[static_cast<std::size_t>(index)];
      }
    }
    float s = index == 0 ? 1.0f : 0.5f;
    cue->transform().setLocalScale({s, s, s});
  }
  gm.cuePowerUsing = force;
  gm.cueAimUsing = aim;
  gm.cueTimeUsing = time;
}

void CueController::setCuePictureShown(bool shown) {
  if (!cue) return;
  cue->setActive(shown);
  // the power meter's release hides the picture itself, not its object
  if (auto* sprite = cue->getComponent<rt::SpriteRenderer>()) sprite->setEnabled(shown);
}

bool CueController::cuePictureShown() const {
  if (!cue || !cue->activeInHierarchy()) return false;
  auto* sprite = cue->getComponent<rt::SpriteRenderer>();
  return sprite && sprite->enabled();
}

void CueController::HideAllControllers() {
  if (targetLine) targetLine->setActive(false);
  setCuePictureShown(false);
}

void CueController::centreCueOnBall() {
  if (!cue) return;
  rt::Vec3 p = transform().position();
  rt::Vec3 c = cue->transform().position();
  cue->transform().setPosition({p.x, p.y, c.z});
}

void CueController::ShowAllControllers() {
  if (!canShowControllers) return;
  if (targetLine) targetLine->setActive(true);
  centreCueOnBall();
  setCuePictureShown(true);
  drawTargetLines();
}

void CueController::ShowController() {
  canShowControllers = true;
  ShowAllControllers();
}
