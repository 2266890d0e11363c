#pragma once
// Shapes that take part in the physics: spheres and boxes. A collider on an
// object with a Rigidbody is that body's shape; any other collider is fixed
// in the world and follows its transform (move it and the physics follows).
// The collision layer is the object's layer.

#include <cstdint>

#include "runtime/component.h"
#include "runtime/math.h"
#include "runtime/physics/physics_material.h"

namespace rt {

class Rigidbody;
class Physics;
namespace physics_detail {
struct ColliderState;
class World;
}  // namespace physics_detail

/// An axis-aligned box in world space.
struct Bounds {
  Vec3 center;
  Vec3 extents;  // half the size
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
};

class Collider : public Component {
 public:
  ~Collider() override;

  /// A trigger reports what enters and leaves it and stops nothing.
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);
  const PhysicsMaterial& material() const { return material_; }
  void setMaterial(PhysicsMaterial material);
  /// Centre of the shape in the object's local space.
  Vec3 center() const { return center_; }
  void setCenter(Vec3 center);
  /// The body this collider is the shape of (a body on the same object), if any.
  Rigidbody* attachedRigidbody() const;
  /// The world box around the shape, as placed now.
  Bounds bounds() const;
  /// The point of the shape nearest to a world point (the point itself when inside).
  Vec3 closestPoint(Vec3 worldPoint) const;
  /// The collision layer: the object's layer.
  int layer() const;

  enum class Shape { Sphere, Box };
  virtual Shape shape() const = 0;

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  /// The shape's size changed: the world rebuilds it.
  void shapeChanged();

 private:
  friend class physics_detail::World;
  bool isTrigger_ = false;
  PhysicsMaterial material_;
  Vec3 center_;
  physics_detail::ColliderState* state_ = nullptr;
};

class SphereCollider : public Collider {
 public:
  const char* typeName() const override { return "SphereCollider"; }
  Shape shape() const override { return Shape::Sphere; }
  /// Radius in local units; the world radius is scaled by the largest axis of the object's scale.
  float radius() const { return radius_; }
  void setRadius(float radius);
  /// The radius in world units.
  float worldRadius() const;

 private:
  float radius_ = 0.5f;
};

class BoxCollider : public Collider {
 public:
  const char* typeName() const override { return "BoxCollider"; }
  Shape shape() const override { return Shape::Box; }
  /// Full size along the object's local axes, before the object's scale.
  Vec3 size() const { return size_; }
  void setSize(Vec3 size);

 private:
  Vec3 size_ = Vec3::one();
};

}  // namespace rt
