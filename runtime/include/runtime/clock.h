#pragma once
// Where the engine's time comes from: the real clock in the window, a
// simulated clock headless (fixed frame time, frames as fast as the CPU goes).

#include <chrono>
#include <memory>

namespace rt {

class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds since the clock was made.
  virtual double now() = 0;
  /// Called as each frame begins; a simulated clock steps forward here.
  virtual void advanceFrame() {}
};

class RealClock final : public Clock {
 public:
  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class SimulatedClock final : public Clock {
 public:
  explicit SimulatedClock(double frameSeconds = 1.0 / 60.0) : frame_(frameSeconds) {}
  double now() override { return frames_ * frame_; }
  void advanceFrame() override { ++frames_; }
  double frameSeconds() const { return frame_; }

 private:
  double frame_;
  long long frames_ = 0;
};

}  // namespace rt
