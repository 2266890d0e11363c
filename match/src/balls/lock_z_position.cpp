#include "match/lock_z_position.h"

#include <cmath>
#include <cstdlib>

#include "match/cue_controller.h"
#include "match/fake_shadow_controller.h"
#include "match/game_manager.h"
#include "match/data_game_manager.h"
#include "match/poted_balls_gui_controller.h"
#include "match/shot_log.h"
#include "match/static_strings.h"
#include "runtime/audio/audio_source.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/physics/collider.h"
#include "runtime/physics/rigidbody.h"
#include "runtime/render/ball_renderer.h"
#include "runtime/time.h"

namespace {

// where a potted ball comes up on the ball-return rail
constexpr rt::Vec3 kRailHead{5.61f, 1.317f, 5.45f};

bool isCushion(const rt::GameObject& o) { return o.tag().name() == "bumper"; }
bool isBall(const rt::GameObject& o) { return o.tag().contains("Ball"); }
bool isCueBall(const rt::GameObject& o) { return o.tag().name() == "WhiteBall"; }

bool shooting() {
  CueController* cue = GameManager::Instance().cueController;
  return cue && cue->isServer;
}

bool groupCleared(const GameManager& gm) {
  return (gm.ownSolids() && gm.solidPoted >= 7) || (!gm.ownSolids() && gm.stripedPoted >= 7);
}

}  // namespace

int LockZPosition::numberOfTag(const std::string& tag) {
  std::size_t at = tag.find("Ball");
  if (at == std::string::npos) return 0;
  std::string rest = tag.substr(0, at) + tag.substr(at + 4);
  return std::atoi(rest.c_str());
}

float LockZPosition::l1Speed(const rt::Rigidbody* body) {
  if (!body) return 0;
  rt::Vec3 v = body->velocity();
  return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z);
}

void LockZPosition::awake() {
  if (!rigid) rigid = gameObject().getComponent<rt::Rigidbody>();
  if (auto* sphere = gameObject().getComponent<rt::SphereCollider>()) playMaterial_ = sphere->material();
  if (!potedBallsGUI) {
    if (rt::GameObject* hud = rt::GameObject::find("PotedBallsGUI")) potedBallsGUI = hud->getComponent<PotedBallsGUIController>();
  }
  // the template lists its four sound slots in order
  auto sources = gameObject().getComponents<rt::AudioSource>();
  for (std::size_t i = 0; i < audioSources.size() && i < sources.size(); ++i) {
    if (!audioSources[i]) audioSources[i] = sources[i];
  }
}

void LockZPosition::playSound(int slot, float volume) {
  rt::AudioSource* s = audioSources[static_cast<std::size_t>(slot)];
  if (!s) return;
  s->setVolume(volume);
  s->play();
}

void LockZPosition::stopSound(int slot) {
  if (rt::AudioSource* s = audioSources[static_cast<std::size_t>(slot)]) s->stop();
}

bool LockZPosition::soundPlaying(int slot) const {
  rt::AudioSource* s = audioSources[static_cast<std::size_t>(slot)];
  return s && s->isPlaying();
}

void LockZPosition::update() {
  if (!rigid) return;
  rt::Vec3 v = rigid->velocity();
  rt::Vec3 w = rigid->angularVelocity();
  bool slow = LockZPosition::slow(v, w, minVelocity, minAngularVelocity);
  if (ballActive && slow) {
    rigid->sleep();
    ballInMovement = false;
  }
  if (!rigid->isSleeping() && !(v == rt::Vec3{}) && !(w == rt::Vec3{})) ballInMovement = true;
  if (ballMoved && !audioDisabled && soundPlaying(kRail) && slow) {
    stopSound(kRail);
    audioDisabled = true;
  }
  // A ball that has come to rest in the rail leaves the simulation: pulled
  // against the ball ahead it would never sleep, and would keep the whole row
  // in the solver for the rest of the match. The next ball settles against it.
  // (Pressed by the pull, a resting ball keeps about one step's worth of
  // speed and turns a little, so only its speed is judged.)
  if (onRail_ && ballMoved && !railSettled_) {
    bool resting = v.sqrMagnitude() < kRailRestSpeed * kRailRestSpeed;
    railRestSeconds_ = resting ? railRestSeconds_ + rt::Time::deltaTime() : 0;
    if (railRestSeconds_ >= kRailSettleSeconds) {
      railSettled_ = true;
      rigid->setVelocity({});
      rigid->setAngularVelocity({});
      rigid->setIsKinematic(true);
    }
  }
}

void LockZPosition::fixedUpdate() {
  if (onRail_ && !railSettled_ && rigid) rigid->addForce({0, -railPull, 0}, rt::ForceMode::Acceleration);
}

// ---------------------------------------------------------------- contacts

void LockZPosition::onCollisionEnter(const rt::Collision& collision) { handleContact(collision); }

void LockZPosition::handleContact(const rt::Collision& collision) {
  if (!collision.other) return;
  GameManager& gm = GameManager::Instance();
  const rt::GameObject& self = gameObject();
  const rt::GameObject& other = *collision.other;
  bool selfIsBall = isBall(self);

  if (selfIsBall && isCushion(other)) {
    playSound(kCushion, l1Speed(rigid) / 20);
    ShotLog::record({ShotEvent::Kind::Cushion, numberOfTag(self.tag().name())});
  }
  if (gm.firstBallTouched && selfIsBall && isCushion(other)) gm.ballTouchedBand += 1;

  if (selfIsBall && isBall(other)) {
    if (ballActive) {
      playSound(kClick, std::min(l1Speed(rigid), l1Speed(collision.otherBody)) / 3);
    } else if (!ballInactivePlayedAudio) {
      ballInactivePlayedAudio = true;
      playSound(kClick, 0.6f);
    }
  }

  if (isCueBall(self) && isBall(other) && !isCueBall(other) && shooting() && !gm.firstBallTouched) {
    gm.firstBallTouched = true;
    int n = numberOfTag(other.tag().name());
    ballNumber = n;
    ShotLog::record({ShotEvent::Kind::FirstContact, 0, n});
    const std::string* online = nullptr;
    const std::string* offline = nullptr;
    if (gm.playersHaveTypes && groupCleared(gm)) {
      if (n != 8) { online = &StaticStrings::failedToHit8Ball; offline = &StaticStrings::failedToHit8BallOffline; }
    } else if (gm.playersHaveTypes) {
      if (gm.ownSolids() && n >= 8) {
        online = &StaticStrings::failedToHitSolid;
        offline = &StaticStrings::failedToHitSolidOffline;
      } else if (!gm.ownSolids() && n <= 8) {
        online = &StaticStrings::failedToHitStriped;
        offline = &StaticStrings::failedToHitStripedOffline;
      }
    } else if (n == 8) {
      online = &StaticStrings::failedToHit8Ball;
      offline = &StaticStrings::failedToHit8BallOffline;
    }
    if (online) {
      gm.setWasFault(true);
      gm.faultMessage = gm.offlineMode ? gm.GetNameCurrentTurn() + *offline : *online;
    }
  }

  if (selfIsBall && !isCueBall(self) && isCushion(other)) {
    const std::string& tag = self.tag().name();
    auto& rail = gm.ballTouchBeforeStrike;
    if (std::find(rail.begin(), rail.end(), tag) == rail.end()) rail.push_back(tag);
  }
}

// ---------------------------------------------------------------- pockets

void LockZPosition::onTriggerEnter(rt::Collider& other) { handlePocket(other); }

void LockZPosition::countPot(int n) {
  GameManager& gm = GameManager::Instance();
  if (n <= 7) gm.solidPoted += 1;
  if (n >= 9) gm.stripedPoted += 1;
}

void LockZPosition::handlePocket(rt::Collider& pocket) {
  const std::string& pocketTag = pocket.gameObject().tag().name();
  // A ball out of play is already on its way down, in the rail or waiting to
  // be put back: the cue ball, never marked potted, bounces about below the
  // table after its drop and may pass through the pocket's trigger again.
  if (poted || !ballActive || pocketTag.find("Pot") == std::string::npos) return;
  GameManager& gm = GameManager::Instance();
  // Online the shooter's table decides what drops: while this device
  // watches, its balls go down when the shooter's snapshots say so.
  if (!gm.offlineMode && !shooting()) return;
  const std::string& tag = gameObject().tag().name();

  playSound(kPocket, 0.4f);
  gm.ballTouchedBand += 1;
  {
    ShotEvent e{ShotEvent::Kind::Pot, numberOfTag(tag)};
    e.pocket = std::atoi(pocketTag.c_str() + pocketTag.find("Pot") + 3);
    ShotLog::record(e);
  }

  bool cueBall = isCueBall(gameObject());
  int n = cueBall ? 0 : numberOfTag(tag);
  if (!cueBall && !firstBallPot) {
    if (n == 8) {
      if (gm.IsFirstCueDone()) gm.setILost(true);
    } else {
      firstBallPot = true;
      if (n >= 9 && !gm.noTypesPotedSolid) gm.noTypesPotedStriped = true;
      if (n <= 7 && !gm.noTypesPotedStriped) gm.noTypesPotedSolid = true;
    }
  }

  if (cueBall) {
    if (gm.offlineMode) {
      gm.faultMessage = gm.GetNameCurrentTurn() + StaticStrings::potedCueBallOffline;
      gm.setWasFault(true);
    } else {
      gm.faultMessage = StaticStrings::potedCueBall;
      if (gm.PlayerTurn() == Player::_1) gm.setWasFault(true);
    }
    gm.setGetNewWhiteBallPosition(true);
    DisableWhiteBall();
    return;
  }

  if (!shooting()) {
    if (n == 8) {
      potEight();
    } else {
      countPot(n);
      potObjectBall();
    }
    return;
  }

  if (!gm.playersHaveTypes) {
    if (n == 8) {
      if (gm.IsFirstCueDone()) gm.setILost(true);
      potEight();
      return;
    }
    gm.validPotsCount += 1;
    gm.setValidPot(true);
    countPot(n);
    potObjectBall();
    return;
  }

  std::string calledTag = "Pot" + std::to_string(gm.calledPocketID);
  if (groupCleared(gm)) {
    if (n == 8) {
      if (gm.callPocketBlack || gm.callPocketAll) {
        if (pocketTag == calledTag) {
          gm.setIWon(true);
        } else {
          gm.setILost(true);
        }
      } else {
        gm.setIWon(true);
      }
      potEight();
      return;
    }
    countPot(n);
    potObjectBall();
    return;
  }
  if (n == 8) {
    if (gm.IsFirstCueDone()) {
      rt::log::info("Poted 8 ball - game over");
      gm.setILost(true);
    }
    potEight();
    return;
  }
  bool own = gm.ownSolids() ? n <= 7 : n >= 9;
  if (own && (!gm.callPocketAll || pocketTag == calledTag)) {
    gm.validPotsCount += 1;
    gm.setValidPot(true);
  }
  countPot(n);
  potObjectBall();
}

void LockZPosition::potEight() {
  if (GameManager::Instance().IsFirstCueDone()) {
    poted = true;
    DisableBall(gameObject().tag().name());
    return;
  }
  // on the break the eight drops and waits off the table to be spotted again
  if (auto* shadow = gameObject().getComponent<FakeShadowController>()) shadow->ShowShadow(false);
  ballActive = false;
  if (rigid) {
    rigid->setConstraints(rt::RigidbodyConstraints::None);
    rt::Vec3 v = rigid->velocity();
    rigid->setVelocity({v.x, v.y, 5});
  }
  invoke(&LockZPosition::deactiveWhite, 0.2f);
}

void LockZPosition::potFromShooter() {
  if (poted || !ballActive) return;
  GameManager& gm = GameManager::Instance();
  playSound(kPocket, 0.4f);
  const std::string& tag = gameObject().tag().name();
  if (isCueBall(gameObject())) {
    gm.setGetNewWhiteBallPosition(true);
    DisableWhiteBall();
    return;
  }
  int n = numberOfTag(tag);
  ShotLog::record({ShotEvent::Kind::Pot, n});
  if (n != 8 && !firstBallPot) {
    firstBallPot = true;
    if (n >= 9 && !gm.noTypesPotedSolid) gm.noTypesPotedStriped = true;
    if (n <= 7 && !gm.noTypesPotedStriped) gm.noTypesPotedSolid = true;
  }
  if (n == 8) {
    potEight();
    return;
  }
  countPot(n);
  potObjectBall();
}

void LockZPosition::potObjectBall() {
  poted = true;
  DisableBall(gameObject().tag().name());
}

// ---------------------------------------------------------------- potted balls

void LockZPosition::DisableBall(const std::string& tag) {
  int n = numberOfTag(tag);
  if (n >= 1 && n != 8) {
    DataGameManager::Instance().balls[static_cast<std::size_t>(n - 1)] = nullptr;
    if (potedBallsGUI) potedBallsGUI->hidePotedBall(n - 1);
  }
  if (n == 8 && potedBallsGUI) potedBallsGUI->ShowOffBlackBallSpot();
  if (auto* sphere = gameObject().getComponent<rt::SphereCollider>()) sphere->setMaterial(material);
  ballActive = false;
  if (rigid) {
    rigid->setConstraints(rt::RigidbodyConstraints::None);
    rt::Vec3 v = rigid->velocity();
    rigid->setVelocity({v.x, v.y, kDropSpeed});
  }
  invoke(&LockZPosition::disableMeshRenderer, kHideSeconds);
  invoke(&LockZPosition::showMessage, 3.5f);
}

void LockZPosition::disableMeshRenderer() {
  if (auto* sphere = gameObject().getComponent<rt::SphereCollider>()) sphere->setIsTrigger(true);
  setMeshVisible(false);
}

void LockZPosition::setMeshVisible(bool visible) {
  for (auto* r : gameObject().getComponents<rt::BallRenderer>()) r->setEnabled(visible);
}

void LockZPosition::drawUnderTable(bool under) {
  // the return rail runs below the table: its balls are drawn beneath the
  // table picture (over the trough) and show through the slot in the rail
  for (auto* r : gameObject().getComponents<rt::BallRenderer>()) {
    if (under && !drawnUnderTable_) {
      playLayer_ = r->sortingLayerName;
      playOrder_ = r->sortingOrder;
    }
    r->sortingLayerName = under ? kRailLayer : playLayer_;
    r->sortingOrder = under ? kRailOrder : playOrder_;
  }
  drawnUnderTable_ = under;
}

void LockZPosition::showMessage() {
  GameManager& gm = GameManager::Instance();
  float since = rt::Time::time() - gm.messageTime;
  if (since > 2) {
    movePosition();
    gm.messageTime = rt::Time::time();
  } else {
    startCoroutine(showMessageWithDelay(2 - since));
  }
}

rt::Routine LockZPosition::showMessageWithDelay(float delay) {
  // reserve the slot now, so the next ball waits behind this one
  GameManager::Instance().messageTime = rt::Time::time() + delay;
  co_await rt::WaitForSeconds{delay};
  movePosition();
  GameManager::Instance().messageTime = rt::Time::time();
}

void LockZPosition::movePosition() {
  playSound(kRail, audioSources[kRail] ? audioSources[kRail]->volume() : 1.0f);
  if (rigid) {
    rigid->setVelocity({});
    rigid->setAngularVelocity({});
    rigid->sleep();
  }
  setMeshVisible(true);
  drawUnderTable(true);
  if (auto* sphere = gameObject().getComponent<rt::SphereCollider>()) sphere->setIsTrigger(false);
  transform().setPosition(railArrival());
  if (rigid) {
    // the rail is a channel of its own plane: the ball rolls along it, not off it
    rigid->setConstraints(rt::RigidbodyConstraints::FreezePositionZ);
  }
  onRail_ = true;
  invoke(&LockZPosition::setBallMoved, 1.0f);
}

rt::Vec3 LockZPosition::railArrival() const {
  // A long match fills the rail up to its head; a ball arriving then lies on
  // top of the row instead of inside the last ball (which would throw one of
  // them out of the rail).
  rt::Vec3 at = kRailHead;
  auto* sphere = gameObject().getComponent<rt::SphereCollider>();
  float diameter = 2 * (sphere ? sphere->radius() * transform().lossyScale().x : 0.19f);
  for (rt::GameObject* o : GameManager::Instance().balls) {
    if (!o || o == &gameObject()) continue;
    auto* other = o->getComponent<LockZPosition>();
    if (!other || !other->onRail()) continue;
    float top = o->transform().position().y + diameter + kRailSpacing;
    if (top > at.y) at.y = top;
  }
  return at;
}

void LockZPosition::setBallMoved() { ballMoved = true; }

void LockZPosition::DisableWhiteBall() {
  rt::log::info("Disable White ball");
  ballActive = false;
  if (rigid) {
    rigid->setConstraints(rt::RigidbodyConstraints::None);
    rt::Vec3 v = rigid->velocity();
    rigid->setVelocity({v.x, v.y, kDropSpeed});
  }
  invoke(&LockZPosition::deactiveWhite, kCueBallGoneSeconds);
}

void LockZPosition::deactiveWhite() { gameObject().setActive(false); }

void LockZPosition::resetForPlay() {
  cancelInvoke();
  stopAllCoroutines();
  ballActive = true;
  poted = false;
  firstBallPot = false;
  ballMoved = false;
  audioDisabled = false;
  ballInactivePlayedAudio = false;
  onRail_ = false;
  railRestSeconds_ = 0;
  if (railSettled_ && rigid) rigid->setIsKinematic(false);
  railSettled_ = false;
  for (int slot : {kPocket, kRail}) stopSound(slot);
  setMeshVisible(true);
  if (drawnUnderTable_) drawUnderTable(false);
  if (auto* sphere = gameObject().getComponent<rt::SphereCollider>()) {
    sphere->setIsTrigger(false);
    sphere->setMaterial(playMaterial_);
  }
  if (rigid) {
    rigid->setConstraints(rt::RigidbodyConstraints::FreezePositionZ);
    rigid->setVelocity({});
    rigid->setAngularVelocity({});
  }
  if (auto* shadow = gameObject().getComponent<FakeShadowController>()) shadow->ShowShadow(true);
}
