#pragma once
// A shot written down, as `pool --headless --simulate FILE.json` reads it and
// the scenario files of the physics checks hold it, and its outcome as JSON:
//
//   { "balls": [ { "number": 0, "x": -2.9, "y": -0.69 }, { "number": 1, "x": 0, "y": -0.69 } ],
//     "strike": { "direction": 0, "power": 30, "spin": [0, -0.05] }, "break": false }
//
// "direction" is degrees from +x (or "target": [x, y], a point to aim at);
// "power" the power meter's steps 1-50; "spin" the strike point's offset
// [side, top(-)/back(+)], each within +-0.0825; "break" (optional) plays it
// as the opening break (a potted eight waits to be spotted again). Balls not
// listed are off the table.

#include <optional>
#include <string>
#include <vector>

#include "match/shot_simulation.h"
#include "runtime/component_registry.h"
#include "runtime/math.h"

struct ShotRequest {
  struct Ball {
    int number = 0;
    float x = 0, y = 0;
  };
  std::vector<Ball> balls;
  std::optional<float> directionDegrees;
  std::optional<rt::Vec2> target;
  int power = 0;
  rt::Vec2 spin;
  bool breakShot = false;
};

struct ShotRequestParse {
  std::optional<ShotRequest> request;
  std::string error;  // names the field
};

ShotRequestParse parseShotRequest(const rt::Json& document);

/// The balls of the request, at rest.
TableState tableStateOf(const ShotRequest& request);
/// The unit direction the request aims along.
rt::Vec3 aimDirectionOf(const ShotRequest& request);

/// Simulates the request with a cue of the given power. With no groups
/// taken, the first-contact correction applies to every ball but the eight.
ShotOutcome simulateRequest(const ShotTable& table, const ShotRequest& request, int cuePower, double maxSeconds = 60,
                            ShotMotion* motion = nullptr);

/// The outcome as `--simulate` prints it: simulatedSeconds, finished, balls
/// (number, x, y, potted, pocket) and events (t, type, ball, other/pocket).
rt::Json outcomeJson(const ShotOutcome& outcome);
