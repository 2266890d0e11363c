#pragma once
// The strike of the cue on the cue ball: the impulse the power meter's steps
// give with a cue, and the point the tip meets. The cue controller strikes
// with these, and so does the shot simulation, so both strike alike.

#include "match/strike_power.h"
#include "runtime/math.h"

/// The impulse of a shot along the unit direction dir at `steps` of the power
/// meter (1-50) with a cue of the given power, on the meter's curve; it lies
/// in the table plane.
rt::Vec3 strikeImpulse(rt::Vec3 dir, int steps, int cuePower, const StrikeCurve& curve);

/// Where the tip meets the ball: spin is the offset [side, top(-)/back(+)];
/// side spin lies across the line of the shot, so it acts the same whichever
/// way the shot goes, and follow and draw along the table's normal.
rt::Vec3 strikePoint(rt::Vec3 ballCentre, rt::Vec3 dir, rt::Vec2 spin);

/// How far into the object ball the first-contact correction puts the cue
/// ball on a thin cut, along their line of centres (units).
inline constexpr float kFirstContactDepth = 1e-4f;
/// Cuts at least this thin (the cosine of the angle between the shot and the
/// line of centres at the contact) get the deeper place.
inline constexpr float kThinCutCosine = 0.342f;  // 70 degrees

/// Where the first-contact correction puts the cue ball, shooting along dir:
/// the aimed contact (the ghost ball). The ghost ball only touches the object
/// ball, and on a thin cut a cue ball moving almost along the object ball's
/// edge leaves the touch within one physics step whenever rounding puts it a
/// hair outside, so the contact is never resolved although the aim line
/// showed it; from 70 degrees on, the ghost is moved along the line of
/// centres until it is just inside the object ball, and the contact is
/// resolved in the next step at every cut and power, along the line of
/// centres the aiming aid showed. Fuller cuts keep the ghost exactly.
rt::Vec2 firstContactPlace(rt::Vec2 ghost, rt::Vec2 objectBall, float ballRadius, rt::Vec3 dir);
