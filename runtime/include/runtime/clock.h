#pragma once
// Where the engine's time comes from: the real clock in the window, a
// simulated clock headless (fixed frame time, frames as fast as the CPU goes).

#include <chrono>
#include <memory>
#include <thread>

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

/// The simulated clock's fixed frame time, with no frame ahead of real time:
/// a headless game that talks to a server lives in the server's time.
/// A scale above one runs the game that many times faster than real time:
/// only for test clients that all agree on it (the other device's and the
/// server's timers are then out of step with the game's own).
class PacedClock final : public Clock {
 public:
  explicit PacedClock(double frameSeconds = 1.0 / 60.0, double scale = 1.0) : frame_(frameSeconds), scale_(scale) {}
  double now() override { return static_cast<double>(frames_) * frame_; }
  void advanceFrame() override {
    ++frames_;
    std::this_thread::sleep_until(start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(now() / scale_)));
  }
  double scale() const { return scale_; }

 private:
  double frame_;
  double scale_;
  long long frames_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace rt
