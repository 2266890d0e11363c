#pragma once
// Game behaviour attached to an object. Override only the calls you use:
// the engine stops calling update/fixedUpdate/lateUpdate on a behaviour
// whose class does not override them.

#include <array>
#include <cstring>
#include <functional>

#include "runtime/component.h"
#include "runtime/contact.h"
#include "runtime/routine.h"

namespace rt {

class Collider2D;

class Behaviour : public Component {
 public:
  Behaviour* asBehaviour() final { return this; }

  // ---- routines ----
  /// Starts a routine owned by this behaviour; it runs at once to its first wait.
  RoutineId startCoroutine(Routine routine);
  void stopCoroutine(RoutineId id);
  void stopAllCoroutines();

  // ---- delayed calls of a member, keyed by the member ----
  template <class T>
  void invoke(void (T::*method)(), float delaySeconds) {
    scheduleInvoke(keyOf(method), [this, method] { (static_cast<T*>(this)->*method)(); }, delaySeconds, -1.0f);
  }
  /// Calls the member after the delay and then every rate seconds.
  template <class T>
  void invokeRepeating(void (T::*method)(), float delaySeconds, float rateSeconds) {
    scheduleInvoke(keyOf(method), [this, method] { (static_cast<T*>(this)->*method)(); }, delaySeconds, rateSeconds);
  }
  template <class T>
  void cancelInvoke(void (T::*method)()) { cancelInvokeKey(keyOf(method)); }
  /// Cancels every pending delayed call of this behaviour.
  void cancelInvoke();
  template <class T>
  bool isInvoking(void (T::*method)()) const { return isInvokingKey(keyOf(method)); }
  bool isInvoking() const;

  using InvokeKey = std::array<unsigned char, 2 * sizeof(void*)>;

 protected:
  // Frame calls. The default bodies tell the engine the class has no use for them.
  virtual void update() { usesUpdate_ = false; }
  virtual void fixedUpdate() { usesFixedUpdate_ = false; }
  virtual void lateUpdate() { usesLateUpdate_ = false; }

  // Contact and trigger calls, delivered after each physics step.
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  // Flat overlaps (runtime/physics/physics2d.h): a trigger and an area.
  virtual void onTriggerEnter2D(Collider2D&) {}
  virtual void onTriggerStay2D(Collider2D&) {}
  virtual void onTriggerExit2D(Collider2D&) {}

  /// The application went to the background (true) or came back (false).
  virtual void onApplicationPause(bool) {}

 private:
  friend class Engine;
  friend class PhysicsEvents;

  template <class M>
  static InvokeKey keyOf(M method) {
    static_assert(sizeof(M) <= sizeof(InvokeKey));
    InvokeKey key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }
  void scheduleInvoke(const InvokeKey& key, std::function<void()> call, float delay, float rate);
  void cancelInvokeKey(const InvokeKey& key);
  bool isInvokingKey(const InvokeKey& key) const;

  bool usesUpdate_ = true;
  bool usesFixedUpdate_ = true;
  bool usesLateUpdate_ = true;
  int updateSlot_ = -1;
  int fixedSlot_ = -1;
  int lateSlot_ = -1;
};

}  // namespace rt
