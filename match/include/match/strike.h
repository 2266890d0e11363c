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
/// ball, along their line of centres (units): the depth a slice of the
/// physics step leaves a fast pair at, so the contact is resolved at once.
inline constexpr float kFirstContactDepth = 1e-4f;

/// Where the first-contact correction puts the cue ball: the aimed contact
/// (the ghost ball) moved along the line of centres until it is just inside
/// the object ball. The ghost ball only touches the object ball, and on a
/// thin cut a cue ball moving almost along the object ball's edge would leave
/// the touch before the physics met it; from just inside, the contact is
/// resolved in the next step at every cut and power, along the line of
/// centres the aiming aid showed.
rt::Vec2 firstContactPlace(rt::Vec2 ghost, rt::Vec2 objectBall, float ballRadius);
