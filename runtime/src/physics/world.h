#pragma once
// The physics world behind rt::Physics: Bullet objects for every collider
// and body, the step, and the contact bookkeeping. Private to the runtime.

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/contact.h"
#include "runtime/engine.h"
#include "runtime/physics/physics.h"

namespace rt::physics_detail {

class World;
struct BodyState;

struct ColliderState {
  Collider* collider = nullptr;
  std::uint64_t serial = 0;  // joining order: casts and contact calls follow it
  // world geometry, refreshed when the transform's stamp moves
  std::uint64_t stamp = ~std::uint64_t{0};
  Vec3 centre;
  Quat rotation;
  float radius = 0;  // spheres
  Vec3 half;         // boxes
  // solver side
  std::unique_ptr<btCollisionShape> shape;
  float shapeRadius = -1;
  Vec3 shapeHalf{-1, -1, -1};
  std::unique_ptr<btCollisionObject> fixedObject;  // when no body owns the shape
  BodyState* body = nullptr;
  bool isSphere() const { return collider->shape() == Collider::Shape::Sphere; }
};

struct BodyState {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  ColliderState* collider = nullptr;
  std::uint64_t writtenStamp = ~std::uint64_t{0};
  Vec3 preVelocity;
  Vec3 prePosition;
  bool dynamic() const { return !rb->isKinematic(); }
};

class Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, World& world) : btCollisionDispatcher(config), world_(world) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;
  btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  World& world_;
};

class World {
 public:
  World(Physics& physics);
  ~World();

  Physics& physics() { return physics_; }
  const PhysicsSettings& settings() const { return physics_.settings(); }

  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void forgetCollider(Collider& c);
  void colliderChanged(Collider& c);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void bodyChanged(Rigidbody& rb);
  void teleport(Rigidbody& rb, Vec3 position, Quat rotation);
  void setGravity(Vec3 g);

  void step(float dt);

  // queries
  bool cast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
            QueryTriggers triggers) const;
  std::size_t overlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out, LayerMask mask,
                            QueryTriggers triggers) const;
  void refreshGeometry(ColliderState& c) const;

  bool pairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
  static ColliderState* stateOf(const btCollisionObject* o) {
    return static_cast<ColliderState*>(o->getUserPointer());
  }

 private:
  enum class PairKind { Collision, Trigger };
  struct Pair {
    Collider* a = nullptr;  // lower serial
    Collider* b = nullptr;
    PairKind kind = PairKind::Collision;
    Tag tagA, tagB;
    Vec3 point;
    Vec3 normal;  // from b towards a
  };
  struct Event {
    Engine::ContactPhase phase;
    PairKind kind;
    Collider* receiver;
    Collider* other;
    Tag otherTag;
    Vec3 point;
    Vec3 normal;  // from other towards receiver
    Vec3 relativeVelocity;
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;

  ColliderState* find(const Collider& c) const;
  void buildShape(ColliderState& c);
  void makeFixed(ColliderState& c);
  void dropFixed(ColliderState& c);
  void rebuildBody(BodyState& b);
  void attachColliderTo(BodyState& b);
  void applyBodySettings(BodyState& b);
  void syncFixed(ColliderState& c);
  void syncBody(BodyState& b);
  void prepare(BodyState& b, float dt);
  void finish(BodyState& b);
  float earliestImpact(float remaining) const;
  void gatherContacts(std::map<PairKey, Pair>& now) const;
  void diffContacts(std::map<PairKey, Pair>& now);
  void dispatch();
  void pairGone(const Pair& p, Collider& leaving);
  Vec3 velocityOf(Collider* c, bool before) const;
  btTransform bodyPose(const Rigidbody& rb) const;

  Physics& physics_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionAlgorithmCreateFunc> sphereBox_, boxSphere_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<std::unique_ptr<ColliderState>> colliders_;
  std::vector<std::unique_ptr<BodyState>> bodies_;
  std::uint64_t nextSerial_ = 1;

  std::map<PairKey, Pair> pairs_;
  std::vector<Event> events_;
  std::vector<Event> pendingExits_;
  std::vector<std::pair<btVector3, btVector3>> forces_;  // per body, for the step's slices
  bool dispatching_ = false;
};

Vec3 closestPointOn(const ColliderState& c, Vec3 p);
/// How far a sphere moving from origin along a unit direction travels before touching the shape; -1 if never.
float sweepDistance(const ColliderState& c, Vec3 origin, Vec3 direction, float radius);
btVector3 toBt(Vec3 v);
Vec3 fromBt(const btVector3& v);
btQuaternion toBt(Quat q);
Quat fromBt(const btQuaternion& q);

}  // namespace rt::physics_detail
