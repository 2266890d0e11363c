#pragma once
// The computer's aiming routines, run on the cue controller: the ordinary
// search and shot, the call-pocket turn, and the pocket call before it. Each
// is a routine started with cue.startCoroutine(...); its pauses let frames
// pass, so the cue is seen sweeping.

#include "runtime/math.h"
#include "runtime/routine.h"

class CueController;

class CueControllerAI {
 public:
  /// Ordinary search and shot.
  static rt::Routine _rotateCueAI(CueController& cue);
  /// Call-pocket turn: a silent search for the pocket to call, then the ordinary search.
  static rt::Routine _rotateCueAIAdvanced(CueController& cue);
  /// Calls the pocket, puts the cue back to initRot and starts the ordinary search.
  static rt::Routine _rotateCueToPos(CueController& cue, int indexTargetPot, rt::Vec3 initRot, rt::Vec3 targetRot);
  /// Starts the turn's routine, as the cue controller does when the computer's turn is requested.
  static void startTurn(CueController& cue);
  /// The computer's full-power release has been started and has not ended yet.
  static bool releaseRunning();
  /// A new table: no release of an earlier one is in flight.
  static void forgetRelease();

  static constexpr float kShotPause = 0.5f;
  static constexpr float kStepPause = 0.01f;
};
