#pragma once
// Lets GameManager's name, owned cues and gold read and write the profile.

/// Registers the profile with GameManager; call once at start-up, after the
/// store is configured.
void ConnectProfileToGameManager();

/// Gives the local player of the next offline match (practice or against
/// the computer) the profile's name; every path that sets up such a match
/// calls this, so the match and the winner scene show the menu's name.
void SeatProfilePlayer();

/// The cues of the next offline match: the player's the one chosen in the
/// shop (the profile's), the other side's the first cue.
void SeatProfileCues();
