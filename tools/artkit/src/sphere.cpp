#include "artkit/sphere.h"

#include <algorithm>

namespace art {

SphereShade shadeSphere(Vec3 n) {
  static const Vec3 key = normalized({-0.42, 0.58, 0.70});
  static const Vec3 halfway = normalized(key + Vec3{0, 0, 1});
  const double lambert = std::max(0.0, dot(n, key));
  // Light bounced up from the cloth lifts the lower rim a little.
  const double bounce = std::max(0.0, -n.y) * 0.10;
  // Darken the silhouette so the disc reads as round even on flat colours.
  const double rim = 1.0 - 0.22 * std::pow(1.0 - std::max(0.0, n.z), 2.0);
  const double light = std::clamp((0.30 + 0.74 * lambert + bounce) * rim, 0.0, 1.0);
  const double nh = std::max(0.0, dot(n, halfway));
  const double specular = std::clamp(0.95 * std::pow(nh, 90.0) + 0.16 * std::pow(nh, 10.0), 0.0, 1.0);
  return {light, specular};
}

}  // namespace art
