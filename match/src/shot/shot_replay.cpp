#include "match/shot_replay.h"

#include <string>

#include "match/cue_controller.h"
#include "match/fake_shadow_controller.h"
#include "match/game_manager.h"
#include "match/lock_z_position.h"
#include "match/spawn_balls_script.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/render/ball_renderer.h"
#include "runtime/render/sprite_renderer.h"

ShotMotion::Frame ShotReplay::frameOf(const SpawnBallsScript& table, double time) {
  ShotMotion::Frame f;
  f.time = time;
  f.balls = table.ballSnapshot();
  for (std::size_t k = 0; k < BallSnapshot::kBalls; ++k) {
    rt::GameObject* ball = table.balls[k];
    if (!ball) continue;
    f.rotations[k] = ball->transform().rotation();
    const LockZPosition* lock = table.enabledScripts[k];
    bool on = ball->activeInHierarchy() && (!lock || (lock->ballActive && !lock->onRail()));
    if (on) f.onTable = static_cast<std::uint16_t>(f.onTable | (1u << k));
  }
  return f;
}

CueController* ShotReplay::cue() const { return GameManager::Instance().cueController; }

void ShotReplay::start() { showControls(false); }

void ShotReplay::showControls(bool on) {
  if (_controls) _controls->setActive(on);
}

void ShotReplay::lateUpdate() {
  CueController* c = cue();
  if (!c || !_SpawnBallsScript) return;
  const rt::TimeState& clock = gameObject().engine().time();
  bool moving = c->ballsInMovement;
  if (moving && playing_) stop();
  if (!recording) {
    if (moving) {
      // struck in this frame's physics steps: the shot starts from the balls as they last rested
      recording = true;
      recording_.clear();
      strikeTime_ = clock.time - clock.deltaTime;
      atRest_.time = 0;
      recording_.frames.push_back(atRest_);
      showControls(false);
    } else {
      atRest_ = frameOf(*_SpawnBallsScript, 0);
    }
  }
  if (recording) {
    recording_.frames.push_back(frameOf(*_SpawnBallsScript, clock.time - strikeTime_));
    if (!moving) {
      recording = false;
      last_ = std::move(recording_);
      recording_.clear();
      showControls(!last_.empty());
    }
  }
  if (playing_) {
    time_ += static_cast<double>(clock.deltaTime) * speed_;
    showReplayBalls(last_.at(time_));
    if (time_ >= last_.duration()) stop();
  }
}

void ShotReplay::play(float speed) {
  CueController* c = cue();
  if (playing_) {
    stop();
    return;
  }
  if (last_.empty() || !_SpawnBallsScript || (c && c->ballsInMovement)) return;
  playing_ = true;
  speed_ = speed;
  time_ = 0;
  for (std::size_t k = 0; k < BallSnapshot::kBalls; ++k) {
    auto* renderer = dynamic_cast<rt::BallRenderer*>(_SpawnBallsScript->renderers[k]);
    if (!renderer) continue;
    if (!replayBalls_[k]) {
      rt::GameObject& o = gameObject().engine().createObject("ReplayBall" + std::to_string(k));
      auto& drawn = o.addComponent<rt::BallRenderer>();
      drawn.surfaceMap = renderer->surfaceMap;
      drawn.shade = renderer->shade;
      drawn.radius = renderer->radius;
      drawn.sortingLayerName = renderer->sortingLayerName;
      drawn.sortingOrder = renderer->sortingOrder;
      o.transform().setLocalScale(renderer->gameObject().transform().localScale());
      replayBalls_[k] = &o;
    }
    // the table's own ball (and its shadow) is only hidden from view while the replay runs
    hidden_[k] = renderer->enabled();
    renderer->setEnabled(false);
    shadows_[k] = nullptr;
    if (auto* shade = renderer->gameObject().getComponent<FakeShadowController>(); shade && shade->shadow) {
      shadows_[k] = shade->shadow->getComponent<rt::WorldRenderer>();
      if (shadows_[k]) {
        shadowShown_[k] = shadows_[k]->enabled();
        shadows_[k]->setEnabled(false);
      }
    }
  }
  showAimFromView(false);
  showReplayBalls(last_.at(0));
}

void ShotReplay::showAimFromView(bool on) {
  CueController* c = cue();
  if (!c) return;
  auto* sprite = c->cue ? c->cue->getComponent<rt::SpriteRenderer>() : nullptr;
  if (!on) {
    // the cue and the aim stand where the shot will be played from now, not where the replay's balls are
    cueHidden_ = sprite && sprite->enabled();
    if (cueHidden_) sprite->setEnabled(false);
    lineHidden_ = c->targetLine && c->targetLine->activeSelf();
    if (lineHidden_) c->targetLine->setActive(false);
    return;
  }
  // a strike ends a replay with the cue already put away by the shot: it stays so
  if (!c->ballsInMovement) {
    if (cueHidden_ && sprite) sprite->setEnabled(true);
    if (lineHidden_ && c->targetLine) c->targetLine->setActive(true);
  }
  cueHidden_ = lineHidden_ = false;
}

void ShotReplay::stop() {
  if (!playing_) return;
  playing_ = false;
  showAimFromView(true);
  for (std::size_t k = 0; k < BallSnapshot::kBalls; ++k) {
    if (replayBalls_[k]) replayBalls_[k]->setActive(false);
    if (!_SpawnBallsScript) continue;
    if (rt::WorldRenderer* renderer = _SpawnBallsScript->renderers[k]) renderer->setEnabled(hidden_[k]);
    if (shadows_[k]) shadows_[k]->setEnabled(shadowShown_[k]);
    shadows_[k] = nullptr;
  }
}

void ShotReplay::showReplayBalls(const ShotMotion::Pose& pose) {
  for (std::size_t k = 0; k < BallSnapshot::kBalls; ++k) {
    rt::GameObject* o = replayBalls_[k];
    if (!o) continue;
    bool on = (pose.onTable >> k) & 1u;
    o->setActive(on);
    if (!on) continue;
    o->transform().setPosition(pose.position[k]);
    o->transform().setRotation(pose.rotation[k]);
  }
}

void ShotReplay::onDestroy() {
  // the table's balls go with the scene; they are shown again if they outlive it
  stop();
}
