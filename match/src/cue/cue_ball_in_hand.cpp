// Ball in hand: dragging the cue ball within the allowed area, and putting
// the cue ball and the eight back on their spots.

#include <algorithm>

#include "match/cue_controller.h"
#include "online/match_events.h"
#include "match/dont_go_throught_things.h"
#include "match/fake_shadow_controller.h"
#include "match/find_new_white_ball_position.h"
#include "match/game_manager.h"
#include "match/lock_z_position.h"
#include "runtime/engine.h"
#include "runtime/input/input.h"
#include "runtime/log.h"
#include "runtime/physics/collider.h"
#include "runtime/physics/rigidbody.h"
#include "runtime/render/camera.h"

namespace {

constexpr float kSpotY = -0.69f;
constexpr float kBallZ = -0.24f;
constexpr float kHeadSpotX = -2.9f;
constexpr float kFootSpotX = 2.34f;

bool anyObjectBallWithin(rt::Vec3 at, float distance, int except = -1) {
  GameManager& gm = GameManager::Instance();
  for (int k = 1; k <= 15; ++k) {
    if (k == except) continue;
    rt::GameObject* b = gm.balls[static_cast<std::size_t>(k)];
    auto* lock = b ? b->getComponent<LockZPosition>() : nullptr;
    // a potted ball below the table or in the rail blocks no spot (and lies
    // differently on each device of an online match)
    if (!b || (lock && !lock->ballActive)) continue;
    rt::Vec3 p = b->transform().position();
    if (rt::Vec2::distance({p.x, p.y}, {at.x, at.y}) < distance) return true;
  }
  return false;
}

// Balls in play that are closer than the clearance (x-y).
bool anyBallInPlayWithin(rt::Vec3 at, float distance) {
  GameManager& gm = GameManager::Instance();
  for (int k = 1; k <= 15; ++k) {
    rt::GameObject* b = gm.balls[static_cast<std::size_t>(k)];
    auto* lock = b ? b->getComponent<LockZPosition>() : nullptr;
    if (!b || !b->activeInHierarchy() || (lock && !lock->ballActive)) continue;
    rt::Vec3 p = b->transform().position();
    if (rt::Vec2::distance({p.x, p.y}, {at.x, at.y}) < distance) return true;
  }
  return false;
}

void resetBody(rt::GameObject& ball) {
  if (auto* body = ball.getComponent<rt::Rigidbody>()) {
    body->setVelocity({});
    body->setAngularVelocity({});
    body->setConstraints(rt::RigidbodyConstraints::FreezePositionZ);
    body->setMaxAngularVelocity(150);
  }
}

void placeOnSpot(rt::GameObject& ball, rt::Vec3 at) {
  if (auto* body = ball.getComponent<rt::Rigidbody>()) {
    body->setPosition(at);
  } else {
    ball.transform().setPosition(at);
  }
  if (auto* guard = ball.getComponent<DontGoThroughtThings>()) guard->teleported();
}

// A ball in hand is never put down in a pocket: where the placing area runs
// into a pocket's mouth (its corners, and the cushion beside a side pocket)
// the ball is kept just clear of the pocket's trigger, which would otherwise
// take it as potted the moment it is let go.
rt::Vec3 clearOfPockets(rt::Vec3 at, float ballRadius) {
  constexpr float kMargin = 0.005f;
  for (int n = 1; n <= 6; ++n) {
    rt::GameObject* pocket = rt::GameObject::findWithTag("Pot" + std::to_string(n));
    auto* trigger = pocket ? pocket->getComponent<rt::SphereCollider>() : nullptr;
    if (!trigger) continue;
    rt::Vec3 c = trigger->bounds().center;
    rt::Vec2 away{at.x - c.x, at.y - c.y};
    float reach = trigger->worldRadius() + ballRadius + kMargin;
    float d = away.magnitude();
    if (d >= reach) continue;
    if (d < 1e-6f) {
      // on the pocket's centre: straight out of the mouth, towards the table's middle
      away = {-c.x, -c.y};
      d = away.magnitude();
    }
    at.x = c.x + away.x / d * reach;
    at.y = c.y + away.y / d * reach;
  }
  return at;
}

}  // namespace

void CueController::showBallHand(bool marker, bool extra) {
  GameManager& gm = GameManager::Instance();
  if (ballHand) ballHand->setActive(marker);
  if (rt::GameObject* e = gm.extraCollisionWhiteBall()) e->setActive(extra);
}

void CueController::moveBallHandToCueBall() {
  if (!ballHand) return;
  rt::Vec3 p = transform().position();
  ballHand->transform().setPosition({p.x, p.y, ballHand->transform().position().z});
}

void CueController::getNewWhiteBallPosition(bool center) {
  resetBody(gameObject());
  float x = center ? 0.0f : kHeadSpotX;
  while (anyObjectBallWithin({x, kSpotY, kBallZ}, kSpotClearance)) x -= 0.1f;
  placeOnSpot(gameObject(), {x, kSpotY, kBallZ});
  if (auto* lock = gameObject().getComponent<LockZPosition>()) {
    lock->ballActive = true;
    lock->cancelInvoke();
    lock->setMeshVisible(true);
  }
  if (auto* sphere = gameObject().getComponent<rt::SphereCollider>()) sphere->setIsTrigger(false);
  gameObject().setActive(true);
  moveBallHandToCueBall();
}

void CueController::getNewBlackBallPosition() {
  GameManager& gm = GameManager::Instance();
  rt::GameObject* eight = gm.balls[8];
  if (!eight || eight->tag().name() != "Ball8") return;
  auto* lock = eight->getComponent<LockZPosition>();
  // only the eight that waits off the table since the break comes back; one
  // potted later is down for good
  if (lock && lock->poted) return;
  if (eight->activeSelf() && (!lock || lock->ballActive)) return;
  resetBody(*eight);
  float x = kFootSpotX;
  while (anyObjectBallWithin({x, kSpotY, kBallZ}, kSpotClearance, 8)) x -= 0.1f;
  placeOnSpot(*eight, {x, kSpotY, kBallZ});
  if (lock) {
    lock->ballActive = true;
    lock->setMeshVisible(true);
    lock->cancelInvoke();
  }
  eight->setActive(true);
  if (auto* shadow = eight->getComponent<FakeShadowController>()) shadow->ShowShadow(true);
  resetBody(*eight);
}

void CueController::onMouseDown() {
  GameManager& gm = GameManager::Instance();
  if (!gm.hasCueInHand()) return;
  if (_sphereOfWhiteBall) _sphereOfWhiteBall->setIsTrigger(true);
  // only the marker goes: the cue ball's first child is the wider touch area
  // that may hold this very press, and a press whose object is switched off
  // hears neither its drag nor its release
  if (ballHand) ballHand->setActive(false);
  HideAllControllers();
  movingWhiteBall = true;
  if (!gm.ballsStriked && whiteBallLimits) whiteBallLimits->setActive(true);
  if (!gm.offlineMode && isServer) {
    match_events::raise(gm.ballsStriked ? NameEventRaise::MoveWhiteBallAfterStrike
                                        : NameEventRaise::WhiteBallBeforeStrikeShowLimit,
                        std::int32_t{1});
  }
}

void CueController::onMouseDrag() {
  GameManager& gm = GameManager::Instance();
  if (!gm.hasCueInHand() || !isServer || !movingWhiteBall) return;
  rt::Camera* camera = rt::Camera::main();
  if (!camera) return;
  dragWhiteBallTo(camera->screenToWorldPoint(rt::Input::mousePosition()));
}

void CueController::dragWhiteBallTo(rt::Vec3 world) {
  GameManager& gm = GameManager::Instance();
  if (anyBallInPlayWithin(world, kHandClearance)) return;
  rt::Vec3 p = transform().position();
  float maxX = gm.ballsStriked ? kHandMaxX : kHandMaxXBeforeBreak;
  float x = std::clamp(world.x, kHandMinX, maxX);
  float y = std::clamp(world.y, kHandMinY, kHandMaxY);
  float r = _sphereOfWhiteBall ? _sphereOfWhiteBall->worldRadius() : radius;
  lastCorrectPosition = p;
  placeOnSpot(gameObject(), clearOfPockets({x, y, p.z}, r));
  if (anyBallInPlayWithin(transform().position(), kHandClearance)) placeOnSpot(gameObject(), lastCorrectPosition);
  if (!gm.offlineMode && isServer) {
    rt::Vec3 at = transform().position();
    match_events::raiseAiming(NameEventRaise::OpponentMoveWhiteBall, proto::Vec3{at.x, at.y, at.z},
                              gameObject().engine().time().time);
  }
}

void CueController::onMouseUp() {
  GameManager& gm = GameManager::Instance();
  if (_sphereOfWhiteBall) _sphereOfWhiteBall->setIsTrigger(false);
  if (!gm.hasCueInHand()) return;
  movingWhiteBall = false;
  ShowAllControllers();
  moveBallHandToCueBall();
  if (whiteBallLimits) whiteBallLimits->setActive(false);
  showBallHand(true, true);
  if (!gm.offlineMode && isServer) match_events::raise(NameEventRaise::StopMoveWhiteBallBeforeStrike, std::int32_t{1});
}

// ---------------------------------------------------------------- the probe

void FindNewWhiteBallPosition::findNewPosition() {
  if (rt::GameObject* white = GameManager::Instance().whiteBall) resetBody(*white);
  transform().setPosition({0, kSpotY, kBallZ});
  findNew = true;
}

void FindNewWhiteBallPosition::update() {
  if (!findNew) return;
  newPos = transform().position();
  if (triggerCollides) {
    // one step a frame, so the physics can say whether the new place is free
    transform().setPosition({newPos.x - 0.1f, newPos.y, newPos.z});
    return;
  }
  findNew = false;
  rt::GameObject* white = GameManager::Instance().whiteBall;
  if (!white) return;
  placeOnSpot(*white, newPos);
  if (auto* lock = white->getComponent<LockZPosition>()) lock->ballActive = true;
  white->setActive(true);
  if (ballHand) {
    rt::Vec3 h = ballHand->transform().position();
    ballHand->transform().setPosition({newPos.x, newPos.y, h.z});
  }
}

void FindNewWhiteBallPosition::onTriggerEnter(rt::Collider& other) {
  if (!other.gameObject().tag().contains("Ball")) return;
  rt::log::info("Trigger enter");
  ++overlapping_;
  triggerCollides = true;
}

void FindNewWhiteBallPosition::onTriggerExit(rt::Collider& other) {
  if (!other.gameObject().tag().contains("Ball")) return;
  rt::log::info("Trigger exit");
  overlapping_ = std::max(0, overlapping_ - 1);
  triggerCollides = overlapping_ > 0;
}
