#include "runtime/physics/physics.h"

#include <chrono>
#include <fstream>

#include "physics/world.h"
#include "runtime/component_registry.h"
#include "runtime/log.h"

namespace rt {

// ---------------------------------------------------------------- materials

namespace {
int combineRank(PhysicsMaterialCombine c) {
  switch (c) {
    case PhysicsMaterialCombine::Average: return 0;
    case PhysicsMaterialCombine::Minimum: return 1;
    case PhysicsMaterialCombine::Multiply: return 2;
    case PhysicsMaterialCombine::Maximum: return 3;
  }
  return 0;
}
}  // namespace

float PhysicsMaterial::combine(float a, PhysicsMaterialCombine ruleA, float b, PhysicsMaterialCombine ruleB) {
  PhysicsMaterialCombine rule = combineRank(ruleA) >= combineRank(ruleB) ? ruleA : ruleB;
  switch (rule) {
    case PhysicsMaterialCombine::Average: return (a + b) * 0.5f;
    case PhysicsMaterialCombine::Minimum: return std::min(a, b);
    case PhysicsMaterialCombine::Multiply: return a * b;
    case PhysicsMaterialCombine::Maximum: return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

bool parseMaterialCombine(std::string_view text, PhysicsMaterialCombine& out) {
  if (text == "average") out = PhysicsMaterialCombine::Average;
  else if (text == "minimum") out = PhysicsMaterialCombine::Minimum;
  else if (text == "multiply") out = PhysicsMaterialCombine::Multiply;
  else if (text == "maximum") out = PhysicsMaterialCombine::Maximum;
  else return false;
  return true;
}

namespace {

// Reads an inline material; the error names the field.
std::string readMaterialObject(const Json& j, PhysicsMaterial& m) {
  if (!j.is_object()) return detail::typeError("a material name or object", j);
  for (auto& [key, value] : j.items()) {
    if (key == "friction" || key == "bounciness") {
      if (!value.is_number() || value.get<double>() < 0) return key + ": expected a number >= 0, got " + value.dump();
      (key == "friction" ? m.friction : m.bounciness) = value.get<float>();
    } else if (key == "frictionCombine" || key == "bounceCombine") {
      if (!value.is_string() ||
          !parseMaterialCombine(value.get<std::string>(), key == "frictionCombine" ? m.frictionCombine : m.bounceCombine)) {
        return key + ": expected \"average\", \"minimum\", \"multiply\" or \"maximum\", got " + value.dump();
      }
    } else if (key == "name") {
      if (!value.is_string()) return "name: expected a string, got " + value.dump();
      m.name = value.get<std::string>();
    } else if (key != "comment") {
      return "unknown field '" + key + "'";
    }
  }
  if (m.bounciness > 1) return "bounciness: expected at most 1, got " + std::to_string(m.bounciness);
  return {};
}

}  // namespace

std::string FieldCodec<PhysicsMaterial>::read(const Json& j, PhysicsMaterial& v, FieldContext&) {
  if (j.is_string()) {
    std::string name = j.get<std::string>();
    Physics* physics = Engine::exists() ? Engine::current().module<Physics>() : nullptr;
    if (!physics) return "physics material '" + name + "' needs the physics settings, and there are none";
    const PhysicsMaterial* m = physics->findMaterial(name);
    if (!m) return "no physics material named '" + name + "'";
    v = *m;
    return {};
  }
  PhysicsMaterial m;
  std::string e = readMaterialObject(j, m);
  if (!e.empty()) return e;
  v = std::move(m);
  return {};
}

// ---------------------------------------------------------------- constraints

namespace {
struct ConstraintName {
  const char* name;
  RigidbodyConstraints value;
};
constexpr ConstraintName kConstraintNames[] = {
    {"none", RigidbodyConstraints::None},
    {"freezePositionX", RigidbodyConstraints::FreezePositionX},
    {"freezePositionY", RigidbodyConstraints::FreezePositionY},
    {"freezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"freezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"freezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"freezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"freezePosition", RigidbodyConstraints::FreezePosition},
    {"freezeRotation", RigidbodyConstraints::FreezeRotation},
    {"freezeAll", RigidbodyConstraints::FreezeAll},
};
bool constraintByName(const std::string& s, RigidbodyConstraints& out) {
  for (auto& c : kConstraintNames) {
    if (s == c.name) {
      out = c.value;
      return true;
    }
  }
  return false;
}
}  // namespace

std::string FieldCodec<RigidbodyConstraints>::read(const Json& j, RigidbodyConstraints& v, FieldContext&) {
  constexpr int kAll = static_cast<int>(RigidbodyConstraints::FreezeAll);
  if (j.is_number_integer()) {
    long long bits = j.get<long long>();
    if (bits < 0 || (bits & ~kAll) != 0) return "expected constraint flags within " + std::to_string(kAll) + ", got " + j.dump();
    v = static_cast<RigidbodyConstraints>(bits);
    return {};
  }
  auto one = [](const Json& item, RigidbodyConstraints& out) -> std::string {
    if (!item.is_string() || !constraintByName(item.get<std::string>(), out)) {
      return "expected a constraint name (none, freezePositionZ, freezeRotation, ...), got " + item.dump();
    }
    return {};
  };
  if (j.is_string()) return one(j, v);
  if (j.is_array()) {
    RigidbodyConstraints all = RigidbodyConstraints::None;
    for (std::size_t i = 0; i < j.size(); ++i) {
      RigidbodyConstraints c{};
      std::string e = one(j[i], c);
      if (!e.empty()) return "[" + std::to_string(i) + "]: " + e;
      all = all | c;
    }
    v = all;
    return {};
  }
  return detail::typeError("constraint flags, a name or a list of names", j);
}

// ---------------------------------------------------------------- the module

Physics::Physics(Engine& engine, PhysicsSettings settings) : engine_(engine), settings_(std::move(settings)) {
  if (!(settings_.stepRate > 0)) settings_.stepRate = 480;
  engine_.time().fixedDeltaTime = 1.0f / settings_.stepRate;
  world_ = std::make_unique<physics_detail::World>(*this);
  // what was enabled before the world existed joins it now
  for (auto& o : engine_.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (Collider* c : o->getComponents<Collider>()) {
      if (c->isActiveAndEnabled()) world_->addCollider(*c);
    }
    for (Rigidbody* rb : o->getComponents<Rigidbody>()) {
      if (rb->isActiveAndEnabled()) world_->addBody(*rb);
    }
  }
}

Physics::~Physics() = default;

void Physics::setStepRate(float stepsPerSecond) {
  if (!(stepsPerSecond > 0)) return;
  settings_.stepRate = stepsPerSecond;
  engine_.time().fixedDeltaTime = 1.0f / stepsPerSecond;
}

void Physics::setGravity(Vec3 g) {
  settings_.gravity = g;
  world_->setGravity(g);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) {
    log::warn("physics: layer pair ({}, {}) is outside 0..31; nothing changed", a, b);
    return;
  }
  if (ignore) {
    settings_.collides[a] &= ~layerBit(b);
    settings_.collides[b] &= ~layerBit(a);
  } else {
    settings_.collides[a] |= layerBit(b);
    settings_.collides[b] |= layerBit(a);
  }
}

bool Physics::getIgnoreLayerCollision(int a, int b) const { return !layersCollide(a, b); }

bool Physics::layersCollide(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (settings_.collides[a] & layerBit(b)) != 0;
}

int Physics::nameToLayer(std::string_view name) const {
  for (int i = 0; i < kLayerCount; ++i) {
    if (!name.empty() && settings_.layerNames[i] == name) return i;
  }
  return -1;
}

const std::string& Physics::layerToName(int layer) const {
  static const std::string none;
  return layer >= 0 && layer < kLayerCount ? settings_.layerNames[layer] : none;
}

const PhysicsMaterial* Physics::findMaterial(std::string_view name) const {
  auto it = settings_.materials.find(name);
  return it == settings_.materials.end() ? nullptr : &it->second;
}

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) const {
  return world_->cast(origin, 0, direction, hit, maxDistance, mask, triggers);
}

bool Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                         LayerMask mask, QueryTriggers triggers) const {
  return world_->cast(origin, radius, direction, hit, maxDistance, mask, triggers);
}

std::size_t Physics::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                                   QueryTriggers triggers) const {
  return world_->overlapSphere(center, radius, out, mask, triggers);
}

void Physics::physicsStep(float dt) {
  auto t0 = std::chrono::steady_clock::now();
  world_->step(dt);
  lastStepSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Physics& addPhysics(Engine& engine, PhysicsSettings settings) {
  auto module = std::make_unique<Physics>(engine, std::move(settings));
  Physics& ref = *module;
  engine.addModule(std::move(module));
  return ref;
}

// ---------------------------------------------------------------- documents

namespace {
template <class T>
void colliderFields(ComponentRegistry::Builder<T>& b) {
  b.property("isTrigger", static_cast<void (T::*)(bool)>(&Collider::setIsTrigger))
      .property("material", static_cast<void (T::*)(PhysicsMaterial)>(&Collider::setMaterial))
      .property("center", static_cast<void (T::*)(Vec3)>(&Collider::setCenter));
}
}  // namespace

void registerPhysicsComponents(ComponentRegistry& registry) {
  registry.add<Rigidbody>("Rigidbody")
      .property("mass", &Rigidbody::setMass)
      .property("drag", &Rigidbody::setDrag)
      .property("angularDrag", &Rigidbody::setAngularDrag)
      .property("useGravity", &Rigidbody::setUseGravity)
      .property("isKinematic", &Rigidbody::setIsKinematic)
      .property("constraints", &Rigidbody::setConstraints)
      .property("maxAngularVelocity", &Rigidbody::setMaxAngularVelocity)
      .property("velocity", &Rigidbody::setVelocity)
      .property("angularVelocity", &Rigidbody::setAngularVelocity);
  auto sphere = registry.add<SphereCollider>("SphereCollider");
  sphere.property("radius", &SphereCollider::setRadius);
  colliderFields(sphere);
  auto box = registry.add<BoxCollider>("BoxCollider");
  box.property("size", &BoxCollider::setSize);
  colliderFields(box);
}

}  // namespace rt
