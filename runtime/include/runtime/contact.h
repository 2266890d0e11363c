#pragma once
// What the physics tells behaviours after each step.

#include "runtime/math.h"
#include "runtime/tag.h"

namespace rt {

class GameObject;
class Collider;
class Rigidbody;

/// One contact report: the other object, where and how hard they met.
struct Collision {
  GameObject* other = nullptr;     // the other object
  Tag otherTag;                    // its tag when the contact began
  Collider* otherCollider = nullptr;
  Rigidbody* otherBody = nullptr;  // null for static colliders
  Collider* thisCollider = nullptr;
  Vec3 point;                      // a world contact point
  Vec3 normal;                     // from the other object towards this one
  Vec3 relativeVelocity;           // this body's velocity minus the other's
};

}  // namespace rt
