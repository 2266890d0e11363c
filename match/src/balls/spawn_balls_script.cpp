#include "match/spawn_balls_script.h"

#include <algorithm>

#include "match/cue_controller.h"
#include "match/data_game_manager.h"
#include "match/dont_go_throught_things.h"
#include "match/game_manager.h"
#include "match/lock_z_position.h"
#include "match/spin_controller.h"
#include "online/match_events.h"
#include "online/online_services.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/physics/collider.h"
#include "runtime/physics/rigidbody.h"
#include "runtime/random.h"
#include "runtime/render/ball_renderer.h"
#include "runtime/render/screen.h"
#include "runtime/scene_document.h"
#include "runtime/tween/animator.h"

namespace {
// inside the bound the other table checks every place against
constexpr float kOutOfPlayBound = 40.0f;
}  // namespace

const std::array<std::pair<int, int>, 15>& SpawnBallsScript::slotOrder() {
  static const std::array<std::pair<int, int>, 15> order{{{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 2}, {3, 0}, {3, 1},
                                                           {3, 2}, {3, 3}, {4, 1}, {4, 2}, {4, 3}, {4, 0}, {4, 4},
                                                           {2, 1}}};
  return order;
}

int SpawnBallsScript::chooseSlot(int k, int count) {
  // ball 1 and ball 15 in the back corners, the eight in the middle of the
  // third row, ball 9 beside 15; the rest drawn at random around them
  if (k == 1) return count - 3;
  if (k == 8) return count - 1;
  if (k == 9) return count - 2;
  return k < 10 ? rt::Random::range(0, count - 4) : rt::Random::range(0, count - 1);
}

void SpawnBallsScript::start() {
  if (rt::GameObject* meter = rt::GameObject::find("ShotPower")) animator = meter->getComponent<rt::Animator>();
  if (rt::GameObject* spin = rt::GameObject::find("cueSpinBallBig")) spinControl = spin->getComponent<SpinController>();
  if (whiteBallPrefab) cueControllerScript = whiteBallPrefab->getComponent<CueController>();
  // no dimming or locking while a match is on the table
  rt::Screen::setKeepAwake(true);
  rack();
}

void SpawnBallsScript::onDestroy() {
  // the table is gone with its scene
  rt::Screen::setKeepAwake(false);
}

void SpawnBallsScript::rack() {
  GameManager& gm = GameManager::Instance();
  DataGameManager& data = DataGameManager::Instance();
  if (!whiteBallPrefab) {
    rt::log::error("SpawnBalls: no cue ball set; the table cannot be racked");
    return;
  }
  whiteBallPrefab->setTag("WhiteBall");
  balls[0] = whiteBallPrefab;
  renderers[0] = whiteBallPrefab->getComponent<rt::BallRenderer>();
  rigidbodies[0] = whiteBallPrefab->getComponent<rt::Rigidbody>();
  enabledScripts[0] = whiteBallPrefab->getComponent<LockZPosition>();
  gm.whiteBall = whiteBallPrefab;
  data.whiteBall = whiteBallPrefab;
  if (rigidbodies[0]) rigidbodies[0]->setMaxAngularVelocity(150);

  std::vector<std::pair<int, int>> slots(slotOrder().begin(), slotOrder().end());
  float baseY = transformSpawnBase ? transformSpawnBase->transform().position().y : -0.69f;
  int k = 1;
  for (int row = 0; row < 5; ++row) {
    for (int i = 0; i <= row; ++i, ++k) {
      rt::GameObject* ball = rt::instantiate(ballPrefab);
      if (!ball) return;
      ball->setName("Ball" + std::to_string(k));
      ball->setTag("Ball" + std::to_string(k));
      auto* renderer = ball->getComponent<rt::BallRenderer>();
      if (renderer && static_cast<std::size_t>(k - 1) < texturesArray.size()) {
        renderer->surfaceMap = texturesArray[static_cast<std::size_t>(k - 1)];
      }
      balls[static_cast<std::size_t>(k)] = ball;
      renderers[static_cast<std::size_t>(k)] = renderer;
      rigidbodies[static_cast<std::size_t>(k)] = ball->getComponent<rt::Rigidbody>();
      enabledScripts[static_cast<std::size_t>(k)] = ball->getComponent<LockZPosition>();
      data.balls[static_cast<std::size_t>(k - 1)] = ball;
      data.ballsLockZScript[static_cast<std::size_t>(k - 1)] = enabledScripts[static_cast<std::size_t>(k)];
      if (rigidbodies[static_cast<std::size_t>(k)]) rigidbodies[static_cast<std::size_t>(k)]->setMaxAngularVelocity(150);

      if (gm.roomOwner) {
        int index = chooseSlot(k, static_cast<int>(slots.size()));
        auto [n, c] = slots[static_cast<std::size_t>(index)];
        slots.erase(slots.begin() + index);
        auto* sphere = ball->getComponent<rt::SphereCollider>();
        float r = sphere ? sphere->radius() : 0.19f;
        float s = ball->transform().localScale().x;
        rt::Vec3 t = ball->transform().position();  // the template's place: the apex x and the balls' z
        float pitch = 2 * r * s + 2 * rackJitter;  // centre to centre within a row
        float jx = rt::Random::range(-rackJitter, rackJitter);
        float jy = rt::Random::range(-rackJitter, rackJitter);
        rt::Vec3 p{t.x + 1.8f * r * s * static_cast<float>(n) + jx,
                   baseY + 0.5f * pitch * static_cast<float>(n) - pitch * static_cast<float>(c) + jy, t.z};
        ball->transform().setPosition(p);
        rackPositions[static_cast<std::size_t>(k - 1)] = p;
        if (auto* guard = ball->getComponent<DontGoThroughtThings>()) guard->teleported();
      } else {
        ball->setActive(false);
      }
    }
  }
  gm.balls = balls;
  if (gm.roomOwner && !gm.offlineMode) {
    std::vector<proto::Vec3> rack;
    for (const rt::Vec3& p : rackPositions) rack.push_back({p.x, p.y, p.z});
    RaiseRoomEvent(NameEventRaise::SpawnBallPosition, rack);
  }
  if (!gm.roomOwner) {
    for (std::size_t i = 0; i < gm.initPositions.size() && gm.receivedInitPositions; ++i) {
      if (rt::GameObject* b = balls[i + 1]) {
        b->transform().setPosition(gm.initPositions[i]);
        b->setActive(true);
      }
    }
  }
}

BallSnapshot SpawnBallsScript::ballSnapshot() const {
  BallSnapshot out;
  for (std::size_t i = 0; i < BallSnapshot::kBalls; ++i) {
    if (!balls[i]) continue;
    if (enabledScripts[i] && !enabledScripts[i]->ballActive) {
      // a ball out of play matters to the other table only as being off the
      // cloth; one that fell out of the rail is sent inside the world's
      // bounds (the other side refuses a snapshot beyond them)
      rt::Vec3 p = balls[i]->transform().position();
      out.set(i, {std::clamp(p.x, -kOutOfPlayBound, kOutOfPlayBound), std::clamp(p.y, -kOutOfPlayBound, kOutOfPlayBound),
                  std::clamp(p.z, -kOutOfPlayBound, kOutOfPlayBound)},
              {}, {});
      continue;
    }
    rt::Rigidbody* body = rigidbodies[i];
    out.set(i, balls[i]->transform().position(), body ? body->velocity() : rt::Vec3{},
            body ? body->angularVelocity() : rt::Vec3{});
  }
  return out;
}

std::vector<rt::Vec3> SpawnBallsScript::snapshot() const { return ballSnapshot().message(); }

bool SpawnBallsScript::allBallsAtRest() const {
  for (std::size_t i = 0; i < 16; ++i) {
    LockZPosition* s = enabledScripts[i];
    rt::Rigidbody* body = rigidbodies[i];
    if (!s || !body || !s->ballActive) continue;
    if (!rt::Vec3::approximately(body->velocity(), {}) || !rt::Vec3::approximately(body->angularVelocity(), {})) {
      return false;
    }
  }
  return true;
}

void SpawnBallsScript::update() {
  CueController* cue = cueControllerScript;
  if (!cue) return;
  GameManager& gm = GameManager::Instance();
  // the cue ball's object sleeps while it is off the table; the match's
  // online steps go on regardless
  cue->onlineFrame();
  // watching the opponent's shot: once the replay has caught up and every
  // ball here is at rest, the shooter hears so and judges its shot
  if (!cue->isServer && cue->opponentShotStart && !gm.offlineMode) {
    if (allBallsAtRest() && updatesCount >= 11 && cue->multiplayerDataArray.empty()) {
      cue->opponentShotStart = false;
      match_events::raise(NameEventRaise::ShowCueLine);
      updatesCount = 0;
    } else {
      ++updatesCount;
    }
  }
  updateCount = (updateCount + 1) % 10;
  if (updateCount != 0) return;
  if (!(cue->opponentBallsStoped || gm.offlineMode) || !cue->dataSent) return;
  if (allBallsAtRest()) shotOver();
}

void SpawnBallsScript::shotOver() {
  CueController* cue = cueControllerScript;
  GameManager& gm = GameManager::Instance();
  cue->ballsInMovement = false;
  cue->canRun = false;
  cue->dataSent = false;
  a = 2;
  if (cue->cue && balls[0]) {
    rt::Vec3 p = balls[0]->transform().position();
    rt::Vec3 c = cue->cue->transform().position();
    cue->cue->transform().setPosition({p.x, p.y, c.z});
  }
  cue->shotMyTurnDone = false;
  invoke(&SpawnBallsScript::showLines, 0.1f);
  dd = snapshot();
  if (gm.offlineMode) {
    cue->setTurnOffline(true);
    if (gm.ToTurnAI() && cue->onComputerTurn) cue->onComputerTurn();
  }
  if (cue->onShotOver) cue->onShotOver();
}

void SpawnBallsScript::fixedUpdate() {
  CueController* cue = cueControllerScript;
  if (!cue) return;
  cue->replayStep();
  if (cue->ballsInMovement && a == 1 && cue->canRun && cue->isServer && !GameManager::Instance().offlineMode) {
    sendData();
  }
  a = a + 1 > 25 ? 0 : a + 1;
}

void SpawnBallsScript::sendData() {
  dd = snapshot();
  std::vector<proto::Vec3> out;
  out.reserve(dd.size());
  for (const rt::Vec3& v : dd) out.push_back({v.x, v.y, v.z});
  match_events::raise(NameEventRaise::SyncBallRunning, out);
}

void SpawnBallsScript::showLines() {
  GameManager& gm = GameManager::Instance();
  CueController* cue = cueControllerScript;
  bool online = !gm.offlineMode;
  rt::Vec3 cuePos = cue && cue->cue ? cue->cue->transform().position() : rt::Vec3{};
  proto::Vec3 at{cuePos.x, cuePos.y, cuePos.z};
  if (gm.wasFault()) {
    if (!gm.faultMessage.empty()) {
      if (cue) cue->showBubble(gm.faultMessage);
      if (online) {
        match_events::raise(NameEventRaise::FaultEvent, gm.faultMessage);
        match_events::raise(NameEventRaise::SendCuePosition, at);
      }
      gm.faultMessage.clear();
    }
  } else if (gm.validPotsCount > 0) {
    if (online && cue && cue->isServer) match_events::raise(NameEventRaise::OpponentTurnNoFault, at);
  } else if (online) {
    match_events::raise(NameEventRaise::SendCuePosition, at);
  }
}
