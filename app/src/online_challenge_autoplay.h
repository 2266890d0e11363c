#pragma once
// Headless online autoplay through a friend challenge instead of a quick
// match: `--challenge ID` befriends the player ID in the friends view, waits
// until the friend shows Online, challenges the friend to --table from the
// friend's row and the table lobby, and accepts the friend's answer in the
// invitation dialog; `--accept-challenges` waits in the menu for a friend's
// invitation and accepts it in the dialog. Both press the same buttons a
// player presses; the match is then played as any online match.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace rt {
class Engine;
}

struct ChallengeAutoplay {
  /// The friend to challenge ("" to wait for invitations instead).
  std::string friendId;
  int table = 0;
};

/// Starts one match through a challenge (the matching screen is up when it
/// returns ""); else why it could not. The stake of the challenge in `stake`.
/// Prints one JSON line when it begins to wait for a friend or an invitation,
/// naming this player's id, so another client can be told whom to challenge.
std::string startChallengeSeat(rt::Engine& engine, const ChallengeAutoplay& how, int match, std::int32_t& stake,
                               std::ostream& out);
