#pragma once
// How the match raises its room events. Aiming states (cue rotation, the cue
// pulled back, the spin dot, the cue ball dragged) change every frame; they
// leave at most kAimingRate times a second each, always with the latest
// value, so a device drawing many frames a second stays well inside the
// server's per-connection message rate. Every other event first sends the
// aiming states still waiting, so the other device sees the cue where it was
// when the event happened (the ball dropped where it was dragged, the strike
// from the last aim).

#include <array>
#include <optional>

#include "online/name_event_raise.h"
#include "protocol/content.h"

namespace match_events {

/// Each aiming state at most this often (per second).
inline constexpr double kAimingRate = 15;

/// An aiming state: sent now when its last one is old enough, else kept and
/// sent by the next tick (or the next other event). `now` is the game's time.
void raiseAiming(NameEventRaise code, const proto::Content& content, double now);
/// Sends the aiming states whose interval has passed; once a frame.
void tick(double now);
/// Sends every waiting aiming state, then the event (reliable, to the other player).
bool raise(NameEventRaise code, const proto::Content& content = {});
/// Forgets the waiting states (a new match, the turn gone).
void clear();
/// Messages sent through here since the last clear (tests, benchmarks).
int sentCount();

}  // namespace match_events
