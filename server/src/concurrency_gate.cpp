/*
 * Hands out seats under one mutex: enter() refuses only when seats and queue are both full,
 * otherwise sleeping until a seat is free; leave() wakes one waiter.
 */
#include "concurrency_gate.h"

namespace srv {

bool ConcurrencyGate::enter() {
  std::unique_lock lock(m_);
  if (inside_ >= concurrency_ && waiting_ >= queue_) return false;
  ++waiting_;
  cv_.wait(lock, [&] { return inside_ < concurrency_; });
  --waiting_;
  ++inside_;
  return true;
}

void ConcurrencyGate::leave() {
  {
    std::lock_guard lock(m_);
    --inside_;
  }
  cv_.notify_one();
}

int ConcurrencyGate::inside() const {
  std::lock_guard lock(m_);
  return inside_;
}

int ConcurrencyGate::waiting() const {
  std::lock_guard lock(m_);
  return waiting_;
}

}  // namespace srv
