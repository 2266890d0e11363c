#pragma once
// Game time, read the way behaviours expect: inside a physics step the
// frame time is the physics step.

#include <cstdint>

namespace rt {

class Time {
 public:
  /// Seconds of the current frame (or physics step), scaled.
  static float deltaTime();
  /// Seconds of the current frame, unscaled.
  static float unscaledDeltaTime();
  /// Scaled seconds since start (inside a physics step: the physics time).
  static float time();
  /// Unscaled seconds since start of the current frame.
  static float unscaledTime();
  /// Seconds since start as the clock says right now (real in the window, simulated headless).
  static float realtimeSinceStartup();
  static float timeScale();
  static void setTimeScale(float scale);
  /// The physics step in seconds.
  static float fixedDeltaTime();
  static std::uint64_t frameCount();
};

}  // namespace rt
