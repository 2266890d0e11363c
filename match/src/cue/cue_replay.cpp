// The watching device's replay of the opponent's shot: snapshots of the
// shooter's balls are applied one every 16 physics steps from the 20th on,
// the table's own physics running in between. Which balls leave the table is
// the shooter's to say: a ball that a snapshot shows off the cloth's plane is
// potted here too; this table's pockets take nothing while it watches.

#include <cmath>

#include "match/cue_controller.h"
#include "match/dont_go_throught_things.h"
#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "match/lock_z_position.h"
#include "match/spawn_balls_script.h"
#include "runtime/audio/audio_source.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/physics/rigidbody.h"

namespace {

// balls in play lie on this plane, their height frozen
constexpr float kPlaneZ = -0.24f;
constexpr float kPlaneTolerance = 0.05f;
// where the centre of a ball in play can be: the cloth and the pocket mouths
constexpr float kClothMinX = -5.8f, kClothMaxX = 5.8f, kClothMinY = -3.8f, kClothMaxY = 2.5f;
constexpr int kReplayCycle = 16;

bool onPlane(const rt::Vec3& p) { return std::fabs(p.z - kPlaneZ) < kPlaneTolerance; }

bool onCloth(const rt::Vec3& p) {
  return p.x >= kClothMinX && p.x <= kClothMaxX && p.y >= kClothMinY && p.y <= kClothMaxY;
}

}  // namespace

bool CueController::snapshotPlausible(const std::vector<rt::Vec3>& s, std::string* why) const {
  GameManager& gm = GameManager::Instance();
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  if (s.size() != 48) return fail("a snapshot holds 48 vectors");
  for (std::size_t i = 0; i < 16; ++i) {
    const rt::Vec3& p = s[3 * i];
    rt::GameObject* ball = gm.balls[i];
    auto* lock = ball ? ball->getComponent<LockZPosition>() : nullptr;
    if (!lock) continue;
    if (onPlane(p)) {
      if (!onCloth(p)) return fail("ball " + std::to_string(i) + " lies off the cloth");
      if (lock->poted && i != 0) return fail("ball " + std::to_string(i) + " is potted here and cannot come back");
    }
  }
  return true;
}

bool CueController::applySnapshot(const std::vector<rt::Vec3>& s) {
  std::string why;
  if (!snapshotPlausible(s, &why)) {
    rt::log::warn("match: a snapshot of the opponent's shot is not applied: {}", why);
    return false;
  }
  GameManager& gm = GameManager::Instance();
  for (std::size_t i = 0; i < 16; ++i) {
    rt::GameObject* ball = gm.balls[i];
    auto* lock = ball ? ball->getComponent<LockZPosition>() : nullptr;
    auto* body = ball ? ball->getComponent<rt::Rigidbody>() : nullptr;
    if (!lock || !body) continue;
    rt::Vec3 p = s[3 * i], v = s[3 * i + 1], w = s[3 * i + 2];
    if (onPlane(p)) {
      if (!lock->ballActive) {
        // the shooter put it back (the cue ball after a foul, the eight
        // spotted after the break): back in play where the shooter has it
        lock->resetForPlay();
        ball->setActive(true);
        if (i == 0) gm.setGetNewWhiteBallPosition(false);
      }
      rt::Vec3 at{p.x, p.y, kPlaneZ};
      body->setPosition(at);
      ball->transform().setPosition(at);
      // a jump to the shooter's place, not a move: the guard against balls
      // passing through each other would pull it back to whatever lies between
      if (auto* guard = ball->getComponent<DontGoThroughtThings>()) guard->teleported();
      body->setVelocity({v.x, v.y, 0});
      body->setAngularVelocity(w);
      if (!(v == rt::Vec3{}) || !(w == rt::Vec3{})) body->wakeUp();
    } else if (lock->ballActive) {
      int n = static_cast<int>(i);
      rt::log::info("match: the shooter's ball {} left the table at ({:.3f}, {:.3f}, {:.3f}); it goes down here too", n, p.x,
                    p.y, p.z);
      lock->potFromShooter();
      if (std::find(watchedPots.begin(), watchedPots.end(), n) == watchedPots.end()) watchedPots.push_back(n);
    }
  }
  return true;
}

void CueController::replayStep() {
  if (!startMovement) return;
  if (!firstShotDone) {
    firstShotDone = true;
    if (!audioSources.empty() && audioSources.back()) {
      rt::Vec3 f = multiFirstShotPower;
      audioSources.back()->setVolume((std::fabs(f.x) + std::fabs(f.y) + std::fabs(f.z)) / 1.8f);
      audioSources.back()->play();
    }
    if (gameControllerScript) gameControllerScript->stopSound();
    return;
  }
  if (fixedCounter == 1) {
    if (multiplayerDataArray.empty()) {
      // caught up with the shooter: the next snapshot is applied as soon as
      // it comes, so this table never runs far on its own
      return;
    }
    std::vector<rt::Vec3> snapshot = std::move(multiplayerDataArray.front());
    multiplayerDataArray.pop_front();
    // a device that became the shooter meanwhile lets the rest go unapplied
    if (!isServer) applySnapshot(snapshot);
  }
  if (canCount) fixedCounter = (fixedCounter + 1) % kReplayCycle;
}
