#pragma once
// The computer's accuracy per stake table: the radius of the sphere it casts
// from an object ball to test a pot line. A thinner sphere slips past
// obstacles a real ball would touch, so blocked pots look clean more often.

#include <optional>

#include "match/enums.h"

class RadiusBallController {
 public:
  struct Accuracy {
    float threshold;  // below it the radius is half the base
    float divisor;    // otherwise the base divided by this
  };

  static RadiusBallController& Instance();
  /// The table's accuracy; nothing for a value that is not a table.
  static std::optional<Accuracy> accuracyOf(RoomName roomName);
  /// A fresh draw for every test; 0 for a value that is not a table.
  float GetRadiusAI(RoomName roomName, float radiusBase) const;

 private:
  RadiusBallController() = default;
};
