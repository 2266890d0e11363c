#pragma once
// The painted surface of one ball on the unit sphere: base colour, the stripe
// band, the two number circles on the equator (at +z and -z) and, for the
// cue ball, six small dots. Ball-local axes: y through the poles.

#include <nlohmann/json.hpp>

#include "artkit/colour.h"
#include "artkit/image.h"
#include "artkit/sphere.h"

namespace ball_art {

class BallSurface {
 public:
  BallSurface(int number, const nlohmann::json& tuning);
  /// Surface colour at a point of the unit sphere (ball-local axes).
  art::Rgba albedo(art::Vec3 p) const;

 private:
  art::Rgba numberCircle(art::Vec3 p, art::Vec3 centre, art::Vec3 east, art::Vec3 north) const;

  int number_;
  art::Rgba base_, white_, ink_, dot_;
  bool stripe_;
  double bandHalf_, circleRadius_, dotRadius_;
  art::Image glyph_;
};

}  // namespace ball_art
