#include "match/spin_controller.h"

#include "match/cue_controller.h"
#include "match/game_manager.h"
#include "online/match_events.h"
#include "runtime/engine.h"
#include "runtime/input/input.h"
#include "runtime/log.h"
#include "runtime/physics/collider.h"
#include "runtime/render/camera.h"
#include "runtime/render/sprite_renderer.h"
#include "runtime/time.h"
#include "runtime/tween/animator.h"

namespace {

void setOrder(rt::GameObject* o, int order) {
  if (!o) return;
  if (auto* s = o->getComponent<rt::SpriteRenderer>()) s->sortingOrder = order;
}

CueController* findCueController() {
  rt::GameObject* white = rt::GameObject::find("WhiteBall");
  return white ? white->getComponent<CueController>() : nullptr;
}

}  // namespace

void SpinController::start() {
  if (!cueControllerScript) cueControllerScript = findCueController();
  if (circle1) localPosInit = circle1->transform().localPosition();
  if (circle2) initialPosStart = circle2->transform().localPosition();
  if (!anim && bigCueSpin) anim = bigCueSpin->getComponent<rt::Animator>();
  if (blackRect) {
    if (!anim2) anim2 = blackRect->getComponent<rt::Animator>();
    if (!rectCollider) rectCollider = blackRect->getComponent<rt::BoxCollider>();
  }
  // closed at first: neither the big picture nor its backdrop takes touches
  if (rectCollider) rectCollider->setEnabled(false);
  if (auto* own = gameObject().getComponent<rt::Collider>()) own->setEnabled(false);
}

void SpinController::setSortingOrders(bool inFront) {
  setOrder(bigCueSpin, inFront ? 7 : 4);
  setOrder(circle1, inFront ? 8 : 5);
  setOrder(cueSpin, 4);
  setOrder(circle2, 5);
}

void SpinController::onMouseDown() {
  if (!cueControllerScript || !cueControllerScript->isServer) return;
  if (!firstTouchDone && circle1 && circle2) {
    initialPos = circle1->transform().position();
    initialPosCircle2 = circle2->transform().localPosition();
    firstTouchDone = true;
  }
  if (!fT && circle1) {
    centerStart = circle1->transform().position();
    fT = true;
    rt::log::info("spin centre ({}, {}, {})", centerStart.x, centerStart.y, centerStart.z);
  }
  mouseDown = true;
}

void SpinController::onMouseOver() {
  if (!mouseDown || !rt::Input::getMouseButton(0) || !cueControllerScript || !cueControllerScript->isServer) return;
  rt::Camera* camera = rt::Camera::main();
  if (!camera || !circle1) return;
  dragTo(camera->screenToWorldPoint(rt::Input::mousePosition()));
}

void SpinController::dragTo(rt::Vec3 worldPoint) {
  if (!circle1 || !circle2 || !cueControllerScript) return;
  rt::Vec3 p{worldPoint.x, worldPoint.y, circle1->transform().position().z};
  rt::Vec3 fromCentre{p.x - centerStart.x, p.y - centerStart.y, 0};
  if (fromCentre.magnitude() > kDotLimit) {
    fromCentre = fromCentre.normalized() * kDotLimit;
    p = {centerStart.x + fromCentre.x, centerStart.y + fromCentre.y, p.z};
  }
  circle1->transform().setPosition(p);
  rt::Vec3 local = initialPosCircle2 + rt::Vec3(p.x - initialPos.x, p.y - initialPos.y, 0);
  circle2->transform().setLocalPosition({local.x, local.y, initialPosCircle2.z});
  rt::Vec3 c2 = circle2->transform().localPosition();
  if (!GameManager::Instance().offlineMode) {
    match_events::raiseAiming(NameEventRaise::CueSpinSync, proto::Vec3{c2.x, c2.y, c2.z}, gameObject().engine().time().time);
  }
  cueControllerScript->trickShotAdd = {0, -(c2.x - initialPosStart.x) / kOffsetDivisor,
                                       -(c2.y - initialPosStart.y) / kOffsetDivisor};
}

void SpinController::onMouseUp() {
  if (!mouseDown) return;
  // close two frames after the release
  invoke(&SpinController::hideController, 2 * rt::Time::deltaTime());
}

void SpinController::hideController() {
  if (!cueControllerScript || !cueControllerScript->spinShowed) return;
  mouseDown = false;
  firstTouchDone = false;
  cueControllerScript->spinShowed = false;
  if (anim) anim->play("CueSpinFadeOut");
  if (anim2) anim2->play("ChangeAlphaBackwards");
  if (rectCollider) rectCollider->setEnabled(false);
  if (auto* own = gameObject().getComponent<rt::Collider>()) own->setEnabled(false);
  setSortingOrders(false);
}

void SpinController::resetPositions() {
  if (circle1) circle1->transform().setLocalPosition(localPosInit);
  if (circle2) circle2->transform().setLocalPosition(initialPosStart);
  setSortingOrders(false);
  if (cueControllerScript) cueControllerScript->trickShotAdd = {};
}

void SpinController::changePositionOpponent(rt::Vec3 pos) {
  if (circle2) circle2->transform().setLocalPosition(pos);
}

void CueSpinShow::start() {
  if (!cueControllerScript) cueControllerScript = findCueController();
  if (!anim && bigCueSpin) anim = bigCueSpin->getComponent<rt::Animator>();
  if (!anim2 && blackRect) anim2 = blackRect->getComponent<rt::Animator>();
  setOrder(bigCueSpin, 4);
  setOrder(cueSpin, 4);
  setOrder(circle1, 5);
  setOrder(circle2, 5);
}

void CueSpinShow::onMouseDown() {
  GameManager& gm = GameManager::Instance();
  if (gm.GameMode() == GameMode::_8Ball && gm.offlineMode && gm.offlinePlayerTurn != 1) return;
  if (!cueControllerScript || !cueControllerScript->isServer || cueControllerScript->shotMyTurnDone) return;
  setOrder(bigCueSpin, 7);
  setOrder(circle1, 8);
  cueControllerScript->spinShowed = true;
  if (anim) anim->play("CueSpinFade");
  if (anim2) anim2->play("ChangeAlpha");
  // the big picture and its backdrop take touches only while open
  if (bigCueSpin) {
    if (auto* c = bigCueSpin->getComponent<rt::Collider>()) c->setEnabled(true);
  }
  if (blackRect) {
    if (auto* c = blackRect->getComponent<rt::Collider>()) c->setEnabled(true);
  }
}

void CueSpinBackgroundController::start() {
  if (!coll) coll = gameObject().getComponent<rt::BoxCollider>();
}

void CueSpinBackgroundController::enableCollider() {
  if (coll) coll->setEnabled(true);
}

void CueSpinBackgroundController::disableCollider() {
  if (coll) coll->setEnabled(false);
}

void CueSpinBackgroundController::onMouseDown() {
  if (spinController) spinController->hideController();
}
