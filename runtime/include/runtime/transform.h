#pragma once
// Position, rotation and scale of an object, relative to its parent.

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/math.h"

namespace rt {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
  /// World scale, ignoring any skew from rotated non-uniform parents.
  Vec3 lossyScale() const;

  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 forward() const { return rotation() * Vec3::forward(); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

  void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
  /// Turns about the object's own axes by Euler angles in degrees.
  void rotate(Vec3 deg) { setLocalRotation(localRotation_ * Quat::euler(deg)); }

  Transform* parent() const { return parent_; }
  /// Re-parents; keeps the world placement unless told otherwise. Null makes it a root.
  void setParent(Transform* parent, bool worldPositionStays = true);
  std::size_t childCount() const { return children_.size(); }
  Transform* child(std::size_t index) const { return children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  /// Finds a descendant by a path of names separated by '/', e.g. "Panel/Button".
  Transform* find(std::string_view path) const;
  bool isChildOf(const Transform& other) const;
  std::size_t siblingIndex() const;

  /// Grows whenever this transform or one of its parents moves; lets the
  /// physics tell a teleport from its own motion.
  std::uint64_t changeStamp() const;

 private:
  friend class GameObject;
  friend class Engine;
  void detachFromParent();

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::one();
  std::uint64_t changes_ = 0;
};

}  // namespace rt
