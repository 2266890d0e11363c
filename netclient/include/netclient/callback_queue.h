#pragma once
// Hands work from library threads to the thread that calls poll().

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace net {

class CallbackQueue {
 public:
  /// Thread-safe: queues fn to run at the next poll().
  void post(std::function<void()> fn) {
    std::lock_guard lock(m_);
    queue_.push_back(std::move(fn));
  }
  /// Runs everything queued so far, in order, on the calling thread.
  std::size_t poll() {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard lock(m_);
      now.swap(queue_);
    }
    for (auto& fn : now) fn();
    return now.size();
  }

 private:
  std::mutex m_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace net
