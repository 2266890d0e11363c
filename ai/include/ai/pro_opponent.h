#pragma once
// The Pro level at the table: a turn of the computer's seat played by the
// planner. The turn reads the table and the rules' state off the match,
// hands them to the planner on a thread of its own, and meanwhile sways the
// cue on screen; then it puts the cue ball in hand where the planner chose
// (through the same placing code as a person's drag), calls the pocket on a
// table that calls the eight, turns the cue to the planned line (with one
// draw of its execution noise), sets the spin, and pulls the power meter to
// the planned steps. The match judges the shot with its own code.

#include <cstdint>
#include <vector>

#include "ai/pro_planner.h"
#include "runtime/routine.h"

class CueController;

class ProOpponent {
 public:
  /// Starts the Pro's turn on the cue controller (the computer's turn request).
  static void startTurn(CueController& cue);
  static rt::Routine turn(CueController& cue);

  /// The Pro's pull of the power meter has been started and has not ended yet.
  static bool releaseRunning();

  /// The turn as the match has it now, for the shooter about to play.
  static ProTurn turnOnTheGame();

  /// With fixed thinking (headless play, tests) a turn thinks for exactly
  /// kThinkSeconds of game time and then waits for the plan however long it
  /// takes, so a seeded match plays the same whatever the machine's speed. In
  /// the window the turn shoots as soon as the plan is ready.
  static void setFixedThinking(bool on);
  static constexpr float kThinkSeconds = 1.0f;

  /// Every turn the Pro played in this process, for the figures of autoplay
  /// and the benchmark: the thread CPU seconds its plans took, the shots it
  /// simulated, and the shot it meant.
  struct TurnRecord {
    int seat = 0;
    double cpuSeconds = 0;
    int simulations = 0;
    ProShot shot;
  };
  static std::vector<TurnRecord>& turns();

  /// The shot table for the engine's assets, loaded once.
  static const ShotTable* table();
};
