#pragma once
// Puts the computer opponent at the table: on the game scene's object
// "ComputerOpponent" it connects the opponent to the cue controller (the
// start of its turn, the rebuilding of its legal list) and to the
// potted-balls bar. With playsBothSeats (the demo) it also plays player 1's
// turns with the same search; a person's seat is never played otherwise.

#include "runtime/behaviour.h"

class CueController;

class ComputerOpponent : public rt::Behaviour {
 public:
  /// Demo switch: the computer plays player 1's turns too.
  static void setPlaysBothSeats(bool on);
  static bool playsBothSeats();
  /// Online: the computer plays this device's seat (headless online play).
  static void setPlaysOnlineSeat(bool on);
  static bool playsOnlineSeat();
  /// For tests of the turn clock between two devices: on the k-th turn this
  /// device's online seat is given in a match (1 the first; 0 never), the
  /// computer does not play it and lets the clock run out.
  static void setLetsClockRunOutOnTurn(int k);

  /// Rebuilds the legal list for the shooter about to play (the rest handler's hook).
  static void takeTable();

 protected:
  void awake() override;
  void update() override;

 private:
  CueController* cue_ = nullptr;
  int onlineTurns_ = 0;        // turns this device's online seat was given, this match
  bool wasShooting_ = false;
  bool sittingOut_ = false;    // this turn's clock is left to run out
  bool seatOneWaiting() const;
  bool onlineSeatWaiting() const;
};
