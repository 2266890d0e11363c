#include "runtime/physics/cloth.h"

#include <cmath>

namespace rt {

namespace {
// below this the contact point counts as not slipping (units per second)
constexpr float kSlipEpsilon = 1e-4f;
}  // namespace

Vec3 clothSlip(const ClothSettings& cloth, float radius, Vec3 velocity, Vec3 angularVelocity) {
  Vec3 n = cloth.normal;
  Vec3 vPlane = velocity - n * Vec3::dot(velocity, n);
  Vec3 r = n * -radius;
  return vPlane + Vec3::cross(angularVelocity, r);
}

ClothMotion applyCloth(const ClothSettings& cloth, float radius, float dt, Vec3& velocity, Vec3& angularVelocity) {
  if (radius <= 0 || dt <= 0) return ClothMotion::Still;
  const Vec3 n = cloth.normal;
  const float g = cloth.gravity;
  const Vec3 r = n * -radius;  // centre to the cloth point
  float vn = Vec3::dot(velocity, n);
  Vec3 v = velocity - n * vn;
  float wn = Vec3::dot(angularVelocity, n);
  Vec3 w = angularVelocity - n * wn;

  ClothMotion motion = ClothMotion::Still;
  Vec3 u = v + Vec3::cross(w, r);
  float slip = u.magnitude();
  if (slip > kSlipEpsilon) {
    // friction at the contact point; the slip shrinks 7/2 times as fast as the
    // velocity changes, so one step never overshoots past rolling
    float maxSlipChange = 3.5f * cloth.slidingFriction * g * dt;
    Vec3 dv = slip <= maxSlipChange ? u * (-1.0f / 3.5f) : u * (-cloth.slidingFriction * g * dt / slip);
    v += dv;
    w += Vec3::cross(r, dv) * (2.5f / (radius * radius));
    motion = ClothMotion::Sliding;
  } else {
    float speed = v.magnitude();
    float drop = cloth.rollingFriction * g * dt;
    if (speed <= drop) {
      v = {};
    } else {
      v *= (speed - drop) / speed;
      motion = ClothMotion::Rolling;
    }
    // rolling without slipping: the spin follows the velocity
    w = Vec3::cross(n, v) / radius;
  }

  float spinDrop = 5.0f * cloth.spinFriction * g / (2.0f * radius) * dt;
  if (std::fabs(wn) <= spinDrop) {
    wn = 0;
  } else {
    wn -= std::copysign(spinDrop, wn);
    if (motion == ClothMotion::Still) motion = ClothMotion::Spinning;
  }
  velocity = v + n * vn;
  angularVelocity = w + n * wn;
  return motion;
}

}  // namespace rt
