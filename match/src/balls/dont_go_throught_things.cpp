#include "match/dont_go_throught_things.h"

#include <algorithm>

#include "runtime/engine.h"
#include "runtime/physics/collider.h"
#include "runtime/physics/rigidbody.h"

void DontGoThroughtThings::start() {
  body_ = gameObject().getComponent<rt::Rigidbody>();
  auto* sphere = gameObject().getComponent<rt::SphereCollider>();
  radius = sphere ? sphere->radius() * transform().localScale().x : 0;
  previousPosition = body_ ? body_->position() : transform().position();
  rt::Vec3 e = sphere ? sphere->bounds().extents : rt::Vec3{};
  minimumExtent = std::min({e.x, e.y, e.z});
  partialExtent = minimumExtent * (1 - skinWidth);
  sqrMinimumExtent = minimumExtent * minimumExtent;
  TAG = gameObject().tag().name();
}

void DontGoThroughtThings::fixedUpdate() {
  if (!body_) return;
  rt::Physics* physics = gameObject().engine().module<rt::Physics>();
  rt::Vec3 movement = body_->position() - previousPosition;
  if (physics && movement.sqrMagnitude() > sqrMinimumExtent) {
    float length = movement.magnitude();
    rt::RaycastHit hit;
    if (physics->sphereCast(previousPosition, radius, movement / length, hit, length, layerMask) && hit.collider &&
        hit.object && hit.object->tag().name() != TAG && !hit.collider->isTrigger()) {
      body_->setPosition(previousPosition + movement.normalized() * hit.distance);
    }
  }
  previousPosition = body_->position();
}

void DontGoThroughtThings::teleported() {
  if (body_) previousPosition = body_->position();
}
