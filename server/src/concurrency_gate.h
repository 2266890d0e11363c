#pragma once
// A bounded gate for expensive work: at most `concurrency` callers inside at
// once, at most `queue` more waiting for a seat; anyone beyond that is turned
// away at once, so a burst cannot pile up unbounded memory or latency.

#include <condition_variable>
#include <mutex>

namespace srv {

class ConcurrencyGate {
 public:
  ConcurrencyGate(int concurrency, int queue) : concurrency_(concurrency), queue_(queue) {}

  /// Waits for a seat when one is free or the queue has room; false when the
  /// queue is full (the caller should answer "busy").
  bool enter();
  void leave();

  int inside() const;
  int waiting() const;

  /// A seat held for a scope; `held()` is false when the gate turned it away.
  class Seat {
   public:
    explicit Seat(ConcurrencyGate& gate) : gate_(gate), held_(gate.enter()) {}
    ~Seat() {
      if (held_) gate_.leave();
    }
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;
    bool held() const { return held_; }

   private:
    ConcurrencyGate& gate_;
    bool held_;
  };

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  int inside_ = 0, waiting_ = 0;
  const int concurrency_, queue_;
};

}  // namespace srv
