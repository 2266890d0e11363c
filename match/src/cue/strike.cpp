#include "match/strike.h"

#include <algorithm>

rt::Vec3 strikeImpulse(rt::Vec3 dir, int steps, int cuePower, const StrikeCurve& curve) {
  rt::Vec3 f = dir * strikeImpulseLength(steps, cuePower, curve);
  f.z = 0;
  return f;
}

rt::Vec3 strikePoint(rt::Vec3 ballCentre, rt::Vec3 dir, rt::Vec2 spin) {
  rt::Vec3 across = rt::Vec3(-dir.y, dir.x, 0).normalized();
  return ballCentre + across * spin.x + rt::Vec3(0, 0, spin.y);
}

rt::Vec2 firstContactPlace(rt::Vec2 ghost, rt::Vec2 objectBall, float ballRadius, rt::Vec3 dir) {
  rt::Vec2 out = ghost - objectBall;
  float d = out.magnitude();
  if (d < 1e-6f) return ghost;
  float full = -(out.x * dir.x + out.y * dir.y) / (d * std::max(rt::Vec2{dir.x, dir.y}.magnitude(), 1e-6f));
  if (full > kThinCutCosine) return ghost;
  return objectBall + out * ((2 * ballRadius - kFirstContactDepth) / d);
}
