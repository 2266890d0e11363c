#pragma once
// Routines that wait: C++20 coroutines run by the engine, one step at a time.
//
//   rt::Routine blink() {
//     while (true) {
//       co_await rt::WaitForSeconds{0.5f};
//       toggle();
//     }
//   }
//   startCoroutine(blink());
//
// A routine runs at once up to its first wait, then resumes where the wait
// says. It ends with its object (destroyed or deactivated) or when stopped.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace rt {

class Behaviour;

/// Wait for this many seconds of game time (scaled by the time scale).
struct WaitForSeconds { float seconds; };
/// Wait for this many seconds of unscaled time.
struct WaitForSecondsRealtime { float seconds; };
/// Resume at the end of this frame, after rendering.
struct WaitForEndOfFrame {};
/// Resume after the next physics step.
struct WaitForFixedUpdate {};
/// Resume in the next frame, after the frame updates.
struct NextFrame {};
/// Resume in the first frame in which the condition holds (checked after the frame updates).
struct WaitUntil { std::function<bool()> condition; };
/// Resume in the first frame in which the condition no longer holds.
struct WaitWhile { std::function<bool()> condition; };

class Routine;

namespace detail {

enum class WaitKind : std::uint8_t { None, Frame, Seconds, Realtime, EndOfFrame, FixedUpdate, Until, While, Child };

struct RoutineState;

struct WaitRecord {
  WaitKind kind = WaitKind::None;
  double until = 0;               // Seconds / Realtime
  std::uint64_t afterFrame = 0;   // Frame, Until, While: earliest frame to resume
  std::uint64_t afterStep = 0;    // FixedUpdate: physics step count to pass
  std::function<bool()> condition;
  std::uint64_t child = 0;        // Child: routine id waited for
};

struct RoutinePromise;

}  // namespace detail

class Routine {
 public:
  using promise_type = detail::RoutinePromise;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { reset(); handle_ = std::exchange(o.handle_, {}); }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  /// Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// Names a running routine so it can be stopped; 0 is none.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

namespace detail {

// Awaiter that records the wait in the promise and suspends.
struct WaitAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};

struct ChildAwaiter {
  bool ready;
  bool await_ready() const noexcept { return ready; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};

struct RoutinePromise {
  WaitRecord wait;
  std::exception_ptr error;
  std::uint64_t id = 0;
  Behaviour* owner = nullptr;

  Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  WaitAwaiter await_transform(WaitForSeconds w);
  WaitAwaiter await_transform(WaitForSecondsRealtime w);
  WaitAwaiter await_transform(WaitForEndOfFrame);
  WaitAwaiter await_transform(WaitForFixedUpdate);
  WaitAwaiter await_transform(NextFrame);
  WaitAwaiter await_transform(WaitUntil w);
  WaitAwaiter await_transform(WaitWhile w);
  /// Starts the nested routine under the same owner and waits for it to end.
  ChildAwaiter await_transform(Routine child);
};

}  // namespace detail
}  // namespace rt
