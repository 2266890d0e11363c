#pragma once
// The in-match menu's online side: leaving a running match. The stake taken
// at the start stays with the pot; the opponent is told through the room
// that this player left, and wins.

class PlayFabAddFriend {
 public:
  /// Leaves the running match for the menu; a match already won or lost is
  /// left to its own end (false then).
  static bool LeaveGame();
};
