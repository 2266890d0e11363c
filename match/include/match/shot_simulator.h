#pragma once
// Plays one shot on the game scene as the player would strike it, and
// reports where every ball ended and what happened on the way. Used by
// `pool --headless --simulate FILE.json` and by the physics checks.
//
//   { "balls": [ { "number": 0, "x": -2.9, "y": -0.69 }, { "number": 1, "x": 0, "y": -0.69 } ],
//     "strike": { "direction": 0, "power": 30, "spin": [0, -0.05] } }
//
// "direction" is degrees from +x (or "target": [x, y], a point to aim at);
// "power" the power meter's steps 1-50; "spin" the strike point's offset
// [side, top(-)/back(+)], each within +-0.0825. Balls not listed are off the table.

#include <optional>
#include <string>
#include <vector>

#include "runtime/component_registry.h"
#include "runtime/math.h"

namespace rt {
class Engine;
}

struct SimulationRequest {
  struct Ball {
    int number = 0;
    float x = 0, y = 0;
  };
  std::vector<Ball> balls;
  std::optional<float> directionDegrees;
  std::optional<rt::Vec2> target;
  int power = 0;
  rt::Vec2 spin;
};

struct SimulationParse {
  std::optional<SimulationRequest> request;
  std::string error;  // names the field
};

SimulationParse parseSimulationRequest(const rt::Json& document);

/// Plays the shot on the loaded game scene (its first frame already run);
/// at most maxSeconds of game time. The result as a JSON document.
rt::Json runSimulation(rt::Engine& engine, const SimulationRequest& request, double maxSeconds = 60);
