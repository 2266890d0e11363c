#pragma once
// Base of everything attached to an object: behaviours, bodies, colliders,
// renderers, widgets. A component lives and dies with its object.

#include <cstddef>
#include <string>

#include "runtime/slab_pool.h"

namespace rt {

class GameObject;
class Transform;

class Behaviour;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // components of one size live side by side (see slab_pool.h)
  static void* operator new(std::size_t size) { return slab::allocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept { slab::release(p, size); }

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  /// The component's registered type name ("" for types never registered).
  virtual const char* typeName() const { return ""; }
  /// This component as a behaviour, or null (cheaper than a dynamic_cast on
  /// paths that run for every contact).
  virtual Behaviour* asBehaviour() { return nullptr; }

  bool enabled() const { return enabled_; }
  /// Enables or disables the component; enable/disable calls follow at once
  /// when the object is active.
  void setEnabled(bool enabled);
  /// Enabled, and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;
  /// Its onEnable has run and no onDisable since: the engine delivers calls to it.
  bool enableDelivered() const { return enableDelivered_; }

 protected:
  // Lifecycle calls, in this order: awake once (when the object is first
  // active), onEnable, start once (before the first frame the component
  // takes part in), onDisable, onDestroy (only if awake ran).
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  // enable calls delivered and not yet matched by a disable call
  bool enableDelivered_ = false;
};

}  // namespace rt
