#include "runtime/behaviour.h"

#include "runtime/engine.h"
#include "runtime/log.h"

namespace rt {

RoutineId Behaviour::startCoroutine(Routine routine) {
  if (gameObject().destroyed() || !gameObject().activeInHierarchy()) {
    log::warn("routine not started: object '{}' is inactive", gameObject().path());
    return {};
  }
  return gameObject().engine().startRoutine(*this, std::move(routine));
}

void Behaviour::stopCoroutine(RoutineId id) { gameObject().engine().stopRoutine(id); }

void Behaviour::stopAllCoroutines() { gameObject().engine().stopRoutinesOf(*this); }

void Behaviour::scheduleInvoke(const InvokeKey& key, std::function<void()> call, float delay, float rate) {
  gameObject().engine().scheduleInvoke(*this, key, std::move(call), delay, rate);
}

void Behaviour::cancelInvokeKey(const InvokeKey& key) { gameObject().engine().cancelInvokes(*this, &key); }

void Behaviour::cancelInvoke() { gameObject().engine().cancelInvokes(*this, nullptr); }

bool Behaviour::isInvokingKey(const InvokeKey& key) const { return gameObject().engine().hasInvoke(*this, &key); }

bool Behaviour::isInvoking() const { return gameObject().engine().hasInvoke(*this, nullptr); }

}  // namespace rt
