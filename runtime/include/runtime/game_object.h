#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform and
// components. Objects are owned by the engine; destroying one takes effect
// at the end of the frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/component.h"
#include "runtime/tag.h"
#include "runtime/transform.h"

namespace rt {

class Engine;

class GameObject {
 public:
  GameObject(Engine& engine, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  Tag tag() const { return tag_; }
  void setTag(Tag tag) { tag_ = tag; }
  void setTag(std::string_view tag) { tag_ = Tag::of(tag); }
  bool compareTag(std::string_view tag) const { return tag_.name() == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  /// Activates or deactivates the object and, through it, its children.
  /// Deactivating stops the object's routines.
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return engine_; }
  /// Never shared with another object of this run, even one that takes over
  /// this one's memory after it is destroyed: a safe way to remember an object.
  std::uint64_t instanceId() const { return instanceId_; }
  /// Path of names from the root, e.g. "Canvas/Panel/Button".
  std::string path() const;

  /// Adds a component of type T, constructed with the given arguments.
  /// On an active object awake and enable calls follow at once.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  /// Adds an already built component (used by the document loader).
  Component& addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  /// Searches this object, then its descendants depth first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) {
    if (includeInactive || activeInHierarchy()) {
      if (T* t = getComponent<T>()) return t;
    }
    for (Transform* c : transform_.children()) {
      if (T* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  T* getComponentInParent() {
    for (GameObject* o = this; o; o = o->parentObject()) {
      if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Removes a component at the end of the frame.
  void destroyComponent(Component& c);

  GameObject* parentObject() const {
    return transform_.parent() ? &transform_.parent()->gameObject() : nullptr;
  }
  /// Marked for destruction at the end of this frame.
  bool destroyed() const { return destroyed_; }
  /// Kept when another scene loads (applies to a root object and its children).
  bool keepOnLoad() const { return keepOnLoad_; }

  // Finders over every live object, in creation order.
  /// By name, or by a path "Root/Child/Grandchild" of names from a root.
  static GameObject* find(std::string_view nameOrPath);
  static GameObject* findWithTag(std::string_view tag);
  static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);

 private:
  friend class Engine;
  friend class Transform;
  Component& attach(std::unique_ptr<Component> c);
  // Delivers enable or disable calls after the hierarchy's active state changed.
  void hierarchyActiveChanged(bool wasActive);
  void deliverActivation(bool nowActive);

  Engine& engine_;
  std::uint64_t instanceId_;
  std::string name_;
  Tag tag_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool keepOnLoad_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace rt
