#pragma once
// A body the physics moves: mass, velocity, spin, frozen axes, sleep and
// impulses. Its shape is the collider on the same object. After each physics
// step the body writes its place to the object's transform; game code that
// moves the transform teleports the body (keeping its velocity).

#include <string>

#include "runtime/component.h"
#include "runtime/component_registry.h"
#include "runtime/math.h"

namespace rt {

namespace physics_detail {
struct BodyState;
class World;
}  // namespace physics_detail

/// Axes a body may not move along or turn about (bit flags).
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool hasConstraint(RigidbodyConstraints set, RigidbodyConstraints c) {
  return (static_cast<int>(set) & static_cast<int>(c)) == static_cast<int>(c);
}

/// How addForce reads its vector: a force or an acceleration spread over the
/// next step, or an impulse or a change of velocity applied at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;
  const char* typeName() const override { return "Rigidbody"; }

  float mass() const { return mass_; }
  void setMass(float mass);
  /// Linear and angular drag: each step the speed shrinks by the factor (1 - drag * dt).
  float drag() const { return drag_; }
  void setDrag(float drag) { drag_ = drag; }
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag) { angularDrag_ = drag; }
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use);
  /// A kinematic body is moved only by its transform and pushes others.
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool kinematic);
  RigidbodyConstraints constraints() const { return constraints_; }
  void setConstraints(RigidbodyConstraints constraints);
  /// Spin is clamped to this many radians per second after every step.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float radiansPerSecond);

  /// World units per second; exactly zero while asleep.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  /// Radians per second about the world axes; exactly zero while asleep.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  /// Velocity of a world point moving with the body.
  Vec3 getPointVelocity(Vec3 worldPoint) const;

  /// The body's place; setting it teleports the body and its transform.
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);

  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  /// A force or impulse applied at a world point: off-centre points also spin the body.
  void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  /// Stops the body until something touches it, it is pushed, or woken.
  void sleep();
  bool isSleeping() const;
  void wakeUp();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class physics_detail::World;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.0f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  float maxAngularVelocity_ = 7.0f;
  // kept while the body is not in a world
  Vec3 velocity_, angularVelocity_;
  bool sleeping_ = false;
  physics_detail::BodyState* state_ = nullptr;
};

/// Constraints in a document: an integer of flags, a name, or a list of
/// names: "none", "freezePositionX" … "freezeRotationZ", "freezePosition",
/// "freezeRotation", "freezeAll".
template <>
struct FieldCodec<RigidbodyConstraints> {
  static std::string read(const Json& j, RigidbodyConstraints& v, FieldContext& ctx);
};

}  // namespace rt
