#pragma once
// A half-line in world space: camera rays through a touch, ray casts.

#include "runtime/math.h"

namespace rt {

struct Ray {
  Vec3 origin;
  /// Unit length.
  Vec3 direction{0, 0, 1};
  constexpr Ray() = default;
  Ray(Vec3 o, Vec3 d) : origin(o), direction(d.normalized()) {}
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace rt
