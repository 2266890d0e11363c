#pragma once
// The one light every sphere in the game is shaded with (balls, the spin
// control's cue ball, coins): a key light from the top left, front.

#include <cmath>

namespace art {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec3 normalized(Vec3 a) {
  const double l = std::sqrt(dot(a, a));
  return l > 0 ? a * (1.0 / l) : a;
}

/// Lighting at one point of a unit sphere seen along -z (x right, y up, z to the viewer).
/// The picture is albedo * light * (1 - specular) + specular (white), so the
/// same result comes from a flat-coloured disc with an overlay of colour
/// specular / alpha and alpha 1 - light * (1 - specular).
struct SphereShade {
  double light;     // 0..1, multiplies the surface colour
  double specular;  // 0..1, white added on top
};

SphereShade shadeSphere(Vec3 normal);

}  // namespace art
