/*
 * Applies active and enabled state over a tree of game objects and passes the resulting changes on
 * to their components. An object counts as active only while it and its whole chain of parents
 * have activeSelf_ set, so setActive compares that combined state before and after the change and
 * walks down the tree only if it flipped. Enable and disable calls go through the engine, and
 * nothing is delivered from here while it is batching.
 */
#include "runtime/game_object.h"

#include <algorithm>

#include "runtime/engine.h"

namespace rt {

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && !owner_->destroyed() && owner_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, so a change made while batching or before awake still counts when
  // deliverActivation later reads enabled_.
  if (!owner_ || owner_->engine().batching() || !awoken_) return;
  if (!owner_->activeInHierarchy() || owner_->destroyed()) return;
  if (enabled) {
    owner_->engine().deliverEnable(*this);
  } else {
    owner_->engine().deliverDisable(*this);
  }
}

namespace {
std::uint64_t g_nextInstanceId = 0;
}  // namespace

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), instanceId_(++g_nextInstanceId), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // children are owned by the engine and go first; only unlink here
  for (Transform* c : std::vector<Transform*>(transform_.children())) c->parent_ = nullptr;
  transform_.detachFromParent();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parentObject()) {
    if (!o->activeSelf_) return false;
  }
  return true;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  // Read before activeSelf_ changes, or the flip would go unnoticed. Under an inactive parent both
  // readings are false and nothing is delivered.
  bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  hierarchyActiveChanged(wasActive);
}

void GameObject::hierarchyActiveChanged(bool wasActive) {
  bool nowActive = activeInHierarchy();
  if (wasActive == nowActive || destroyed_) return;
  deliverActivation(nowActive);
}

void GameObject::deliverActivation(bool nowActive) {
  if (engine_.batching()) return;
  for (auto& c : components_) {
    if (nowActive) {
      if (!c->awoken_) {
        // Set before the call, so an activation triggered from inside awake cannot run it a second
        // time.
        c->awoken_ = true;
        c->awake();
      }
      if (c->enabled_ && !c->enableDelivered_) engine_.deliverEnable(*c);
    } else {
      if (c->enableDelivered_) engine_.deliverDisable(*c);
      if (auto* b = c->asBehaviour()) engine_.stopRoutinesOf(*b);
    }
  }
  for (Transform* child : transform_.children()) {
    GameObject& o = child->gameObject();
    // A child that is itself switched off was inactive before and stays so, so its subtree is
    // skipped.
    if (o.activeSelf_ && !o.destroyed_) o.deliverActivation(nowActive);
  }
}

Component& GameObject::attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  engine_.componentAttached(ref);
  return ref;
}

void GameObject::destroyComponent(Component& c) { engine_.destroy(c); }

std::string GameObject::path() const {
  std::string p = name_;
  // Prepends each parent in turn: C under B under A gives "A/B/C".
  for (const GameObject* o = parentObject(); o; o = o->parentObject()) p = o->name_ + "/" + p;
  return p;
}

GameObject* GameObject::find(std::string_view nameOrPath) { return Engine::current().find(nameOrPath); }

GameObject* GameObject::findWithTag(std::string_view tag) { return Engine::current().findWithTag(tag); }

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
  return Engine::current().findAllWithTag(tag);
}

}  // namespace rt
