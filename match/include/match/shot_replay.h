#pragma once
// The last shot's replay. While a shot runs, every frame's balls are kept
// (the in-match messages' ball snapshot, with the balls' orientations and
// which are on the cloth); once the balls rest, the replay controls show.
// A replay draws the shot again with balls of its own over the table, at
// real speed or at a quarter of it, while the table's balls are hidden from
// view: the match's bodies, rules, turn and clocks are never touched, and a
// new strike ends a replay at once.

#include <array>

#include "match/shot_motion.h"
#include "runtime/behaviour.h"

namespace rt {
class BallRenderer;
class GameObject;
class WorldRenderer;
}  // namespace rt
class CueController;
class SpawnBallsScript;

class ShotReplay : public rt::Behaviour {
 public:
  SpawnBallsScript* _SpawnBallsScript = nullptr;
  /// The replay buttons (shown when a finished shot can be replayed).
  rt::GameObject* _controls = nullptr;

  const char* typeName() const override { return "ShotReplay"; }

  /// Plays the last shot at real speed / at a quarter of it (a press during a replay ends it).
  void PlayRealSpeed() { play(1.0f); }
  void PlayQuarterSpeed() { play(0.25f); }
  void play(float speed);
  void stop();

  bool playing() const { return playing_; }
  /// The last finished shot's motion (empty before the first).
  const ShotMotion& lastShot() const { return last_; }
  /// Game seconds into the replay.
  double replayTime() const { return time_; }

  /// The balls on the table now, as a frame of a shot's motion.
  static ShotMotion::Frame frameOf(const SpawnBallsScript& balls, double time);

 protected:
  void start() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  CueController* cue() const;
  void showControls(bool on);
  void showReplayBalls(const ShotMotion::Pose& pose);
  /// Hides the cue's picture and the aim line from view while a replay runs, and brings back what was shown.
  void showAimFromView(bool on);

  ShotMotion recording_, last_;
  ShotMotion::Frame atRest_;
  bool recording = false;
  double strikeTime_ = 0;
  bool playing_ = false;
  float speed_ = 1;
  double time_ = 0;
  std::array<rt::GameObject*, 16> replayBalls_{};
  std::array<bool, 16> hidden_{};
  std::array<rt::WorldRenderer*, 16> shadows_{};
  std::array<bool, 16> shadowShown_{};
  bool cueHidden_ = false, lineHidden_ = false;
};
