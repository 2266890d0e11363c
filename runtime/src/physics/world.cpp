#include "physics/world.h"

#include <algorithm>
#include <cmath>

#include "runtime/game_object.h"
#include "runtime/log.h"

namespace rt::physics_detail {

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

namespace {

constexpr btScalar kContactBreakingThreshold = 1e-4f;

float maxAbs(Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
Vec3 absVec(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

// Two materials meet: Bullet asks once per new contact point.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
  auto* a = World::stateOf(w0->getCollisionObject());
  auto* b = World::stateOf(w1->getCollisionObject());
  if (a && b) {
    const PhysicsMaterial& ma = a->collider->material();
    const PhysicsMaterial& mb = b->collider->material();
    cp.m_combinedFriction = PhysicsMaterial::combine(ma.friction, ma.frictionCombine, mb.friction, mb.frictionCombine);
    cp.m_combinedRestitution =
        PhysicsMaterial::combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
  }
  return true;
}

// Fixed colliders never need to meet each other.
class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    return !(a->isStaticObject() && b->isStaticObject() && !stateHasBody(a) && !stateHasBody(b));
  }
  static bool stateHasBody(const btCollisionObject* o) {
    auto* s = World::stateOf(o);
    return s && s->body;
  }
};

}  // namespace

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  // Nothing moves either of two solid non-dynamic objects apart (a kinematic
  // ball resting on the rail, say), so their contact is never needed.
  if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && a->hasContactResponse() &&
      b->hasContactResponse())
    return false;
  return btCollisionDispatcher::needsCollision(a, b) && world_.pairAllowed(a, b);
}

bool Dispatcher::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
  return btCollisionDispatcher::needsResponse(a, b) && world_.pairAllowed(a, b);
}

btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* a, const btCollisionObject* b) {
  btPersistentManifold* m = btCollisionDispatcher::getNewManifold(a, b);
  // Bullet keeps contact points a little apart and the solver takes the gap
  // off the bounce (a ball rolled into a cushion came back at 0.55 of its
  // speed instead of 0.85): only points that all but touch are kept
  m->setContactBreakingThreshold(std::min(m->getContactBreakingThreshold(), kContactBreakingThreshold));
  return m;
}

World::World(Physics& physics) : physics_(physics) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
  // Balls touch the bed and the cushions (boxes) every step; the exact
  // sphere-box test is several times cheaper than the general convex one.
  sphereBox_ = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
  boxSphere_ = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
  boxSphere_->m_swapped = true;
  dispatcher_->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, sphereBox_.get());
  dispatcher_->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, boxSphere_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  filter_ = std::make_unique<PairFilter>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setGravity(toBt(settings().gravity));
  btContactSolverInfo& info = world_->getSolverInfo();
  // slow ball-ball hits keep their bounce: restitution applies at every speed
  info.m_restitutionVelocityThreshold = 0;
  info.m_numIterations = settings().solverIterations;
  // overlaps are pushed apart without adding speed, however shallow
  info.m_splitImpulse = true;
  info.m_splitImpulsePenetrationThreshold = BT_LARGE_FLOAT;
  // friction along the cushion and across it (the cushion takes spin off a ball)
  info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
  gContactAddedCallback = combineMaterials;
}

World::~World() {
  for (auto& b : bodies_) {
    if (b->body) world_->removeRigidBody(b->body.get());
    b->rb->state_ = nullptr;
  }
  for (auto& c : colliders_) {
    if (c->fixedObject) world_->removeCollisionObject(c->fixedObject.get());
    c->collider->state_ = nullptr;
  }
}

void World::setGravity(Vec3 g) {
  world_->setGravity(toBt(g));
  for (auto& b : bodies_) {
    if (b->body && b->rb->useGravity()) b->body->setGravity(toBt(g));
  }
}

ColliderState* World::find(const Collider& c) const { return c.state_; }

// ---------------------------------------------------------------- geometry

void World::refreshGeometry(ColliderState& c) const {
  Transform& t = c.collider->transform();
  std::uint64_t stamp = t.changeStamp();
  if (stamp == c.stamp) return;
  c.stamp = stamp;
  c.centre = t.transformPoint(c.collider->center());
  c.rotation = t.rotation();
  Vec3 scale = t.lossyScale();
  if (auto* s = dynamic_cast<SphereCollider*>(c.collider)) {
    c.radius = std::fabs(s->radius()) * maxAbs(scale);
    c.half = {c.radius, c.radius, c.radius};
  } else if (auto* b = dynamic_cast<BoxCollider*>(c.collider)) {
    c.half = Vec3::scale(absVec(b->size()), absVec(scale)) * 0.5f;
    c.radius = c.half.magnitude();
  }
}

void World::buildShape(ColliderState& c) {
  refreshGeometry(c);
  if (c.isSphere()) {
    if (c.shape && c.shapeRadius == c.radius) return;
    c.shape = std::make_unique<btSphereShape>(std::max(c.radius, 1e-4f));
    c.shapeRadius = c.radius;
  } else {
    if (c.shape && c.shapeHalf == c.half) return;
    Vec3 h{std::max(c.half.x, 1e-4f), std::max(c.half.y, 1e-4f), std::max(c.half.z, 1e-4f)};
    auto box = std::make_unique<btBoxShape>(toBt(h));
    box->setMargin(std::min({settings().boxMargin, h.x * 0.5f, h.y * 0.5f, h.z * 0.5f}));
    c.shape = std::move(box);
    c.shapeHalf = c.half;
  }
}

// ---------------------------------------------------------------- colliders

void World::addCollider(Collider& collider) {
  if (collider.state_) return;
  auto state = std::make_unique<ColliderState>();
  state->collider = &collider;
  state->serial = nextSerial_++;
  collider.state_ = state.get();
  ColliderState& c = *state;
  colliders_.push_back(std::move(state));
  buildShape(c);
  Rigidbody* rb = collider.gameObject().getComponent<Rigidbody>();
  if (rb && rb->state_ && !rb->state_->collider) {
    rb->state_->collider = &c;
    c.body = rb->state_;
    rebuildBody(*rb->state_);
  } else {
    if (rb && rb->state_) {
      log::warn("physics: '{}' has more than one collider on its body; only the first one counts",
                collider.gameObject().path());
    }
    makeFixed(c);
  }
}

void World::makeFixed(ColliderState& c) {
  refreshGeometry(c);
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c.shape.get());
  btTransform t(toBt(c.rotation), toBt(c.centre));
  obj->setWorldTransform(t);
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (c.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  obj->setCollisionFlags(flags);
  obj->setUserPointer(&c);
  world_->addCollisionObject(obj.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  c.fixedObject = std::move(obj);
}

void World::dropFixed(ColliderState& c) {
  if (!c.fixedObject) return;
  world_->removeCollisionObject(c.fixedObject.get());
  c.fixedObject.reset();
}

void World::removeCollider(Collider& collider) {
  ColliderState* c = find(collider);
  if (!c) return;
  // the other side of every contact hears that it ended
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.a == &collider || it->second.b == &collider) {
      pairGone(it->second, collider);
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(events_, [&](const Event& e) { return e.receiver == &collider; });
  std::erase_if(pendingExits_, [&](const Event& e) { return e.receiver == &collider; });
  BodyState* b = c->body;
  if (b) {
    b->collider = nullptr;
    c->body = nullptr;
  }
  dropFixed(*c);
  collider.state_ = nullptr;
  if (b) {
    // the body's shape goes before the shape is freed; another collider may take its place
    rebuildBody(*b);
    attachColliderTo(*b);
  }
  std::erase_if(colliders_, [c](auto& p) { return p.get() == c; });
}

void World::forgetCollider(Collider& collider) {
  std::erase_if(events_, [&](const Event& e) { return e.other == &collider || e.receiver == &collider; });
  std::erase_if(pendingExits_, [&](const Event& e) { return e.other == &collider || e.receiver == &collider; });
}

void World::pairGone(const Pair& p, Collider& leaving) {
  bool leavingIsA = p.a == &leaving;
  Collider* receiver = leavingIsA ? p.b : p.a;
  Event e;
  e.phase = Engine::ContactPhase::Exit;
  e.kind = p.kind;
  e.receiver = receiver;
  e.other = &leaving;
  e.otherTag = leavingIsA ? p.tagA : p.tagB;
  e.point = p.point;
  e.normal = leavingIsA ? -p.normal : p.normal;
  e.relativeVelocity = velocityOf(receiver, false) - velocityOf(&leaving, false);
  pendingExits_.push_back(e);
}

void World::colliderChanged(Collider& collider) {
  ColliderState* c = find(collider);
  if (!c) return;
  c->stamp = ~std::uint64_t{0};
  if (c->body) {
    rebuildBody(*c->body);
  } else {
    dropFixed(*c);
    buildShape(*c);
    makeFixed(*c);
  }
}

// ---------------------------------------------------------------- bodies

btTransform World::bodyPose(const Rigidbody& rb) const {
  const Transform& t = rb.transform();
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}

void World::addBody(Rigidbody& rb) {
  if (rb.state_) return;
  auto state = std::make_unique<BodyState>();
  state->rb = &rb;
  state->empty = std::make_unique<btEmptyShape>();
  rb.state_ = state.get();
  BodyState& b = *state;
  bodies_.push_back(std::move(state));
  attachColliderTo(b);
  if (!b.collider) rebuildBody(b);
}

void World::attachColliderTo(BodyState& b) {
  if (b.collider) return;
  for (Collider* c : b.rb->gameObject().getComponents<Collider>()) {
    ColliderState* cs = find(*c);
    if (cs && !cs->body) {
      dropFixed(*cs);
      cs->body = &b;
      b.collider = cs;
      rebuildBody(b);
      return;
    }
  }
}

void World::rebuildBody(BodyState& b) {
  Rigidbody& rb = *b.rb;
  Vec3 v = rb.velocity_, w = rb.angularVelocity_;
  bool sleeping = rb.sleeping_;
  if (b.body) {
    v = fromBt(b.body->getLinearVelocity());
    w = fromBt(b.body->getAngularVelocity());
    sleeping = b.body->getActivationState() == ISLAND_SLEEPING;
    world_->removeRigidBody(b.body.get());
    b.body.reset();
  }
  b.compound.reset();
  btCollisionShape* shape = b.empty.get();
  btVector3 inertia(0, 0, 0);
  float mass = rb.isKinematic() ? 0.0f : std::max(rb.mass(), 1e-6f);
  if (b.collider) {
    ColliderState& c = *b.collider;
    buildShape(c);
    shape = c.shape.get();
    Vec3 offset = Vec3::scale(c.collider->center(), rb.transform().lossyScale());
    if (offset.sqrMagnitude() > 0) {
      b.compound = std::make_unique<btCompoundShape>(false, 1);
      b.compound->addChildShape(btTransform(btQuaternion::getIdentity(), toBt(offset)), c.shape.get());
      shape = b.compound.get();
    }
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
  } else if (mass > 0) {
    float i = 0.4f * mass * 0.25f;  // a sphere of radius 0.5 until a collider comes
    inertia = btVector3(i, i, i);
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = bodyPose(rb);
  info.m_linearSleepingThreshold = 0;
  info.m_angularSleepingThreshold = 0;
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(b.collider);
  applyBodySettings(b);
  world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (!rb.isKinematic()) {
    b.body->setLinearVelocity(toBt(v));
    b.body->setAngularVelocity(toBt(w));
  }
  if (sleeping && !rb.isKinematic()) {
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->forceActivationState(ISLAND_SLEEPING);
  } else {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  }
  b.writtenStamp = rb.transform().changeStamp();
}

void World::applyBodySettings(BodyState& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (rb.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.collider && b.collider->collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body.setCollisionFlags(flags);
  RigidbodyConstraints k = rb.constraints();
  body.setLinearFactor(btVector3(hasConstraint(k, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                 hasConstraint(k, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                 hasConstraint(k, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
  body.setAngularFactor(btVector3(hasConstraint(k, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                  hasConstraint(k, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                  hasConstraint(k, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
  body.setDamping(0, 0);
  if (rb.useGravity()) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(toBt(settings().gravity));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  if (!rb.isKinematic()) {
    float mass = std::max(rb.mass(), 1e-6f);
    btVector3 inertia(0, 0, 0);
    body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    if (!b.collider) inertia = btVector3(0.1f * mass, 0.1f * mass, 0.1f * mass);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
  }
}

void World::removeBody(Rigidbody& rb) {
  BodyState* b = rb.state_;
  if (!b) return;
  if (b->body) {
    bool sleeping = b->body->getActivationState() == ISLAND_SLEEPING;
    rb.velocity_ = sleeping ? Vec3{} : fromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = sleeping ? Vec3{} : fromBt(b->body->getAngularVelocity());
    rb.sleeping_ = sleeping;
    world_->removeRigidBody(b->body.get());
    b->body.reset();
  }
  if (ColliderState* c = b->collider) {
    c->body = nullptr;
    b->collider = nullptr;
    makeFixed(*c);
  }
  rb.state_ = nullptr;
  std::erase_if(bodies_, [b](auto& p) { return p.get() == b; });
}

void World::bodyChanged(Rigidbody& rb) {
  BodyState* b = rb.state_;
  if (!b || !b->body) return;
  bool wasKinematic = b->body->isKinematicObject();
  if (wasKinematic != rb.isKinematic()) {
    rebuildBody(*b);
    return;
  }
  applyBodySettings(*b);
}

void World::teleport(Rigidbody& rb, Vec3 position, Quat rotation) {
  rb.transform().setPosition(position);
  rb.transform().setRotation(rotation);
  // the next step sees the changed stamp and moves the body
}

// ---------------------------------------------------------------- step

void World::syncFixed(ColliderState& c) {
  std::uint64_t before = c.stamp;
  refreshGeometry(c);
  if (c.stamp == before || !c.fixedObject) return;
  bool resized = c.isSphere() ? c.radius != c.shapeRadius : !(c.half == c.shapeHalf);
  if (resized) {
    dropFixed(c);
    buildShape(c);
    makeFixed(c);
    return;
  }
  c.fixedObject->setWorldTransform(btTransform(toBt(c.rotation), toBt(c.centre)));
  world_->updateSingleAabb(c.fixedObject.get());
}

void World::syncBody(BodyState& b) {
  Transform& t = b.rb->transform();
  std::uint64_t stamp = t.changeStamp();
  if (stamp == b.writtenStamp) return;
  b.writtenStamp = stamp;
  if (b.collider) {
    ColliderState& c = *b.collider;
    refreshGeometry(c);
    bool resized = c.isSphere() ? c.radius != c.shapeRadius : !(c.half == c.shapeHalf);
    if (resized) {
      rebuildBody(b);
      return;
    }
  }
  btTransform pose = bodyPose(*b.rb);
  b.body->setWorldTransform(pose);
  if (b.rb->isKinematic()) return;  // its velocity comes from the move
  b.body->setInterpolationWorldTransform(pose);
  if (b.body->getActivationState() == ISLAND_SLEEPING) b.body->forceActivationState(DISABLE_DEACTIVATION);
  world_->updateSingleAabb(b.body.get());
}

void World::prepare(BodyState& b, float dt) {
  btRigidBody& body = *b.body;
  b.prePosition = fromBt(body.getWorldTransform().getOrigin());
  if (b.rb->isKinematic() || body.getActivationState() == ISLAND_SLEEPING) {
    b.preVelocity = {};
    return;
  }
  Rigidbody& rb = *b.rb;
  Vec3 v = fromBt(body.getLinearVelocity());
  Vec3 w = fromBt(body.getAngularVelocity());
  RigidbodyConstraints k = rb.constraints();
  if (hasConstraint(k, RigidbodyConstraints::FreezePositionX)) v.x = 0;
  if (hasConstraint(k, RigidbodyConstraints::FreezePositionY)) v.y = 0;
  if (hasConstraint(k, RigidbodyConstraints::FreezePositionZ)) v.z = 0;
  if (rb.drag() > 0) v *= std::max(0.0f, 1.0f - rb.drag() * dt);
  if (rb.angularDrag() > 0) w *= std::max(0.0f, 1.0f - rb.angularDrag() * dt);
  // a ball held in the table plane rolls on the cloth
  if (hasConstraint(k, RigidbodyConstraints::FreezePositionZ) && b.collider && b.collider->isSphere() &&
      !b.collider->collider->isTrigger()) {
    applyCloth(settings().cloth, b.collider->radius, dt, v, w);
  }
  float wMax = rb.maxAngularVelocity();
  if (w.sqrMagnitude() > wMax * wMax) w = w.normalized() * wMax;
  body.setLinearVelocity(toBt(v));
  body.setAngularVelocity(toBt(w));
  b.preVelocity = v;
}

void World::finish(BodyState& b) {
  btRigidBody& body = *b.body;
  Rigidbody& rb = *b.rb;
  if (rb.isKinematic()) return;
  if (body.getActivationState() == ISLAND_SLEEPING) return;
  // woken by a contact, or awake all along: the game decides when it sleeps
  if (body.getActivationState() != DISABLE_DEACTIVATION) body.forceActivationState(DISABLE_DEACTIVATION);
  btTransform pose = body.getWorldTransform();
  Vec3 p = fromBt(pose.getOrigin());
  RigidbodyConstraints k = rb.constraints();
  // frozen axes stay exactly where they were
  bool fx = hasConstraint(k, RigidbodyConstraints::FreezePositionX);
  bool fy = hasConstraint(k, RigidbodyConstraints::FreezePositionY);
  bool fz = hasConstraint(k, RigidbodyConstraints::FreezePositionZ);
  if (fx || fy || fz) {
    if (fx) p.x = b.prePosition.x;
    if (fy) p.y = b.prePosition.y;
    if (fz) p.z = b.prePosition.z;
    pose.setOrigin(toBt(p));
    body.setWorldTransform(pose);
    Vec3 v = fromBt(body.getLinearVelocity());
    if (fx) v.x = 0;
    if (fy) v.y = 0;
    if (fz) v.z = 0;
    body.setLinearVelocity(toBt(v));
  }
  Vec3 w = fromBt(body.getAngularVelocity());
  float wMax = rb.maxAngularVelocity();
  if (w.sqrMagnitude() > wMax * wMax) body.setAngularVelocity(toBt(w.normalized() * wMax));
  Transform& t = rb.transform();
  t.setPosition(p);
  t.setRotation(fromBt(pose.getRotation()));
  b.writtenStamp = t.changeStamp();
}

float World::earliestImpact(float remaining) const {
  // Balls that would sink deeper than this into each other during the rest of
  // the step are stopped at the touch first, so the solver sees the true
  // normal. Cushions need slices only for balls that move more than a
  // radius in a step: slower ones meet a face along the face's own normal.
  constexpr float kDeepest = 0.002f;
  constexpr float kPast = 1e-4f;  // how far past touching a slice ends
  float best = remaining;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    const BodyState& a = *bodies_[i];
    if (!a.collider || !a.collider->isSphere() || a.collider->collider->isTrigger() || !a.dynamic()) continue;
    if (a.body->getActivationState() == ISLAND_SLEEPING) continue;
    Vec3 pa = fromBt(a.body->getWorldTransform().getOrigin());
    Vec3 va = fromBt(a.body->getLinearVelocity());
    float ra = a.collider->radius;
    // against other balls, in relative motion
    for (std::size_t j = 0; j < bodies_.size(); ++j) {
      if (j == i) continue;
      const BodyState& b = *bodies_[j];
      if (!b.collider || !b.collider->isSphere() || b.collider->collider->isTrigger()) continue;
      bool bAwake = b.dynamic() && b.body->getActivationState() != ISLAND_SLEEPING;
      if (bAwake && j < i) continue;  // each moving pair once
      if (!physics_.layersCollide(a.collider->collider->layer(), b.collider->collider->layer())) continue;
      Vec3 u = va - (bAwake ? fromBt(b.body->getLinearVelocity()) : Vec3{});
      float speed = u.magnitude();
      if (speed * remaining < kDeepest) continue;
      Vec3 p = fromBt(b.body->getWorldTransform().getOrigin()) - pa;
      float reach = ra + b.collider->radius - kPast;
      Vec3 d = u / speed;
      float along = Vec3::dot(p, d);
      if (along <= 0) continue;
      float c = p.sqrMagnitude() - reach * reach;
      if (c <= 0) continue;  // already touching: the solver has it
      float disc = along * along - c;
      if (disc < 0) continue;
      float t = (along - std::sqrt(disc)) / speed;
      // only worth a slice when the rest of the step would bury it
      float endGap = (p - u * remaining).magnitude() - (reach + kPast);
      if (t < best && -endGap > kDeepest) best = t;
    }
    // against fixed shapes, only when the ball could cross its radius in
    // what is left of the step (never at the game's rate and speeds)
    float speed = va.magnitude();
    if (speed * remaining < ra) continue;
    Vec3 d = va / speed;
    for (const auto& c : colliders_) {
      if (c->body || c->collider->isTrigger()) continue;
      if (!physics_.layersCollide(a.collider->collider->layer(), c->collider->layer())) continue;
      float dist = sweepDistance(*c, pa, d, ra - kPast);
      if (dist < 0) continue;
      float t = dist / speed;
      if (t < best && speed * remaining - dist > kDeepest) best = t;
    }
  }
  return best;
}

void World::step(float dt) {
  for (auto& c : colliders_) {
    if (!c->body) syncFixed(*c);
  }
  for (auto& b : bodies_) syncBody(*b);
  for (auto& b : bodies_) prepare(*b, dt);
  // the step in slices that end where fast balls first touch something
  constexpr int kMaxSlices = 8;
  constexpr float kShortestSlice = 1e-6f;
  std::map<PairKey, Pair> touching;
  // Bullet forgets applied forces after each of its steps: every slice gets them
  forces_.clear();
  for (auto& b : bodies_) forces_.push_back({b->body->getTotalForce(), b->body->getTotalTorque()});
  float remaining = dt;
  for (int slice = 0; remaining > 0; ++slice) {
    float t = slice + 1 < kMaxSlices ? earliestImpact(remaining) : remaining;
    t = std::clamp(t, std::min(kShortestSlice, remaining), remaining);
    if (remaining - t < kShortestSlice) t = remaining;
    world_->stepSimulation(t, 0);
    gatherContacts(touching);
    remaining -= t;
    if (remaining > 0) {
      for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (!forces_[i].first.isZero()) bodies_[i]->body->applyCentralForce(forces_[i].first);
        if (!forces_[i].second.isZero()) bodies_[i]->body->applyTorque(forces_[i].second);
      }
    }
  }
  for (auto& b : bodies_) finish(*b);
  for (auto& c : colliders_) {
    if (c->body) refreshGeometry(*c);
  }
  diffContacts(touching);
  dispatch();
}

// ---------------------------------------------------------------- contacts

bool World::pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
  ColliderState* ca = stateOf(a);
  ColliderState* cb = stateOf(b);
  if (!ca || !cb) return false;
  if (!ca->body && !cb->body) return false;
  if (ca->body && cb->body && ca->body == cb->body) return false;
  return physics_.layersCollide(ca->collider->layer(), cb->collider->layer());
}

Vec3 World::velocityOf(Collider* c, bool before) const {
  ColliderState* s = c ? c->state_ : nullptr;
  if (!s || !s->body || !s->body->body) return {};
  if (before) return s->body->preVelocity;
  return s->body->rb->velocity();
}

void World::gatherContacts(std::map<PairKey, Pair>& now) const {
  float offset = settings().contactOffset;
  int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    ColliderState* s0 = stateOf(m->getBody0());
    ColliderState* s1 = stateOf(m->getBody1());
    if (!s0 || !s1 || !pairAllowed(m->getBody0(), m->getBody1())) continue;
    int best = -1;
    float bestDistance = offset;
    for (int p = 0; p < points; ++p) {
      float d = m->getContactPoint(p).getDistance();
      if (d <= bestDistance) {
        bestDistance = d;
        best = p;
      }
    }
    if (best < 0) continue;
    bool trigger = s0->collider->isTrigger() || s1->collider->isTrigger();
    bool anyDynamic = (s0->body && s0->body->dynamic()) || (s1->body && s1->body->dynamic());
    if (!trigger && !anyDynamic) continue;
    const btManifoldPoint& cp = m->getContactPoint(best);
    Vec3 point = (fromBt(cp.getPositionWorldOnA()) + fromBt(cp.getPositionWorldOnB())) * 0.5f;
    Vec3 normalTowards0 = fromBt(cp.m_normalWorldOnB);
    bool swap = s1->serial < s0->serial;
    ColliderState* a = swap ? s1 : s0;
    ColliderState* b = swap ? s0 : s1;
    Pair p;
    p.a = a->collider;
    p.b = b->collider;
    p.kind = trigger ? PairKind::Trigger : PairKind::Collision;
    p.point = point;
    p.normal = swap ? -normalTowards0 : normalTowards0;
    PairKey key{a->serial, b->serial};
    auto old = pairs_.find(key);
    if (old != pairs_.end() && old->second.kind == p.kind) {
      p.tagA = old->second.tagA;
      p.tagB = old->second.tagB;
    } else {
      p.tagA = a->collider->gameObject().tag();
      p.tagB = b->collider->gameObject().tag();
    }
    // a pair met in an earlier slice of the step keeps its first report
    now.try_emplace(key, p);
  }
}

void World::diffContacts(std::map<PairKey, Pair>& now) {

  auto emit = [&](const Pair& p, Engine::ContactPhase phase, bool before) {
    Vec3 va = velocityOf(p.a, before), vb = velocityOf(p.b, before);
    events_.push_back({phase, p.kind, p.a, p.b, p.tagB, p.point, p.normal, va - vb});
    events_.push_back({phase, p.kind, p.b, p.a, p.tagA, p.point, -p.normal, vb - va});
  };
  // merge the two ordered maps: ended, continuing and new pairs in key order
  auto o = pairs_.begin();
  auto c = now.begin();
  while (o != pairs_.end() || c != now.end()) {
    if (c == now.end() || (o != pairs_.end() && o->first < c->first)) {
      emit(o->second, Engine::ContactPhase::Exit, false);
      ++o;
    } else if (o == pairs_.end() || c->first < o->first) {
      emit(c->second, Engine::ContactPhase::Enter, true);
      ++c;
    } else {
      if (o->second.kind != c->second.kind) {
        emit(o->second, Engine::ContactPhase::Exit, false);
        emit(c->second, Engine::ContactPhase::Enter, true);
      } else {
        bool awake = false;
        for (Collider* side : {c->second.a, c->second.b}) {
          ColliderState* s = side->state_;
          if (s && s->body && s->body->dynamic() && !s->body->rb->isSleeping()) awake = true;
        }
        if (awake || c->second.kind == PairKind::Trigger) emit(c->second, Engine::ContactPhase::Stay, false);
      }
      ++o;
      ++c;
    }
  }
  pairs_ = std::move(now);
}

void World::dispatch() {
  if (dispatching_) return;
  dispatching_ = true;
  // exits of colliders that left since the last step come first
  std::vector<Event> events = std::move(pendingExits_);
  pendingExits_.clear();
  events.insert(events.end(), events_.begin(), events_.end());
  events_.clear();
  for (std::size_t i = 0; i < events.size(); ++i) {
    Event e = events[i];
    if (!e.receiver->state_ && e.phase != Engine::ContactPhase::Exit) continue;
    if (!e.receiver->isActiveAndEnabled() && e.phase != Engine::ContactPhase::Exit) continue;
    if (e.phase != Engine::ContactPhase::Exit && !e.other->state_) continue;
    GameObject& target = e.receiver->gameObject();
    if (e.kind == PairKind::Trigger) {
      if (e.phase == Engine::ContactPhase::Stay) continue;
      Engine::sendTrigger(target, e.phase, *e.other);
    } else {
      Collision col;
      col.other = &e.other->gameObject();
      col.otherTag = e.otherTag;
      col.otherCollider = e.other;
      col.otherBody = e.other->attachedRigidbody();
      col.thisCollider = e.receiver;
      col.point = e.point;
      col.normal = e.normal;
      col.relativeVelocity = e.relativeVelocity;
      Engine::sendCollision(target, e.phase, col);
    }
    // colliders that left during these calls report their exits in this round too
    if (!pendingExits_.empty()) {
      events.insert(events.end(), pendingExits_.begin(), pendingExits_.end());
      pendingExits_.clear();
    }
  }
  dispatching_ = false;
}

}  // namespace rt::physics_detail
