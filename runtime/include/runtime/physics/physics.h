#pragma once
// The physics world, as an engine module: Bullet underneath, fixed steps at
// the settings' rate, the cloth model, contact and trigger calls after each
// step, and casts for game code.
//
//   auto settings = rt::loadPhysicsSettings(engine.assetRoot() / "data/physics.json");
//   if (!settings) rt::log::error("{}", settings.error);
//   rt::Physics& physics = rt::addPhysics(engine, settings.settings);
//   rt::RaycastHit hit;
//   if (physics.sphereCast(origin, 0.19f, dir, hit, 15.0f, ballsAndCushions)) ...
//
// Casts see colliders where their transforms are now. A cast ignores every
// collider its starting sphere (or point) already overlaps by more than the
// contact offset, so casting from inside a ball never reports that ball; a
// collider it starts touching (within the contact offset) is reported at
// distance 0 when the cast moves into it and ignored when it moves away.

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/engine.h"
#include "runtime/math.h"
#include "runtime/physics/cloth.h"
#include "runtime/physics/collider.h"
#include "runtime/physics/physics_material.h"
#include "runtime/physics/rigidbody.h"

namespace rt {

class ComponentRegistry;

/// Layer k is bit k.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = ~LayerMask{0};
inline constexpr int kLayerCount = 32;
inline constexpr LayerMask layerBit(int layer) { return LayerMask{1} << layer; }

/// Whether a cast reports triggers: as the settings say, or always, or never.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  Rigidbody* rigidbody = nullptr;  // null for fixed colliders
  Vec3 point;                      // where the cast shape touches the collider
  Vec3 normal;                     // the collider's surface normal there
  float distance = 0;              // how far the cast travelled
  explicit operator bool() const { return collider != nullptr; }
};

/// Constants of the balls, for the code that builds them.
struct BallSettings {
  float radius = 0.19f;
  float mass = 0.035f;
  float maxAngularVelocity = 150.0f;
  /// Rest: squared speed and angular speed below which the game puts a ball to sleep.
  float sleepSpeedSquared = 0.005f;
  float sleepAngularSpeed = 0.25f;
};

struct PhysicsSettings {
  /// Physics steps per second.
  float stepRate = 480.0f;
  /// World gravity (units per second squared) for bodies that use it; the
  /// table plane's balls have it cancelled by their frozen axis.
  Vec3 gravity{0, 0, 65.4f};
  /// Surfaces closer than this count as touching (contacts and casts).
  float contactOffset = 0.01f;
  int solverIterations = 10;
  /// Whether casts report triggers unless told otherwise.
  bool queriesHitTriggers = true;
  /// Edge rounding of box shapes in the solver, world units.
  float boxMargin = 0.002f;
  ClothSettings cloth;
  BallSettings ball;
  std::map<std::string, PhysicsMaterial, std::less<>> materials;
  std::array<std::string, kLayerCount> layerNames{};
  /// collides[a] has bit b set when layers a and b collide.
  std::array<LayerMask, kLayerCount> collides = allCollide();

  static std::array<LayerMask, kLayerCount> allCollide() {
    std::array<LayerMask, kLayerCount> a{};
    a.fill(kAllLayers);
    return a;
  }
};

struct PhysicsSettingsResult {
  bool ok = false;
  std::string error;  // names the document and the field
  PhysicsSettings settings;
  explicit operator bool() const { return ok; }
};

/// Reads the physics settings document (see assets/data/physics.json).
PhysicsSettingsResult parsePhysicsSettings(const Json& document, std::string_view documentName = "physics.json");
PhysicsSettingsResult loadPhysicsSettings(const std::filesystem::path& file);

class Physics : public EngineModule {
 public:
  explicit Physics(Engine& engine, PhysicsSettings settings = {});
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  const PhysicsSettings& settings() const { return settings_; }
  Engine& engine() const { return engine_; }

  /// Steps per second; sets the engine's fixed step.
  float stepRate() const { return settings_.stepRate; }
  void setStepRate(float stepsPerSecond);
  Vec3 gravity() const { return settings_.gravity; }
  void setGravity(Vec3 g);
  ClothSettings& cloth() { return settings_.cloth; }

  // ---- layers ----
  void ignoreLayerCollision(int a, int b, bool ignore = true);
  bool getIgnoreLayerCollision(int a, int b) const;
  bool layersCollide(int a, int b) const;
  /// -1 for a name no layer has.
  int nameToLayer(std::string_view name) const;
  const std::string& layerToName(int layer) const;

  // ---- materials ----
  const PhysicsMaterial* findMaterial(std::string_view name) const;

  // ---- casts ----
  /// The first collider along the ray within maxDistance on the mask's layers.
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(), LayerMask mask = kAllLayers,
               QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  /// The first collider a sphere moving from origin along direction meets.
  bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                  float maxDistance = std::numeric_limits<float>::infinity(), LayerMask mask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  /// Colliders touching or inside the sphere, in the order they joined the world; returns their count.
  std::size_t overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask = kAllLayers,
                            QueryTriggers triggers = QueryTriggers::UseGlobal) const;

  // ---- the step ----
  void physicsStep(float dt) override;
  /// Seconds the last step took, for profiling.
  double lastStepSeconds() const { return lastStepSeconds_; }

  physics_detail::World& world() { return *world_; }

 private:
  Engine& engine_;
  PhysicsSettings settings_;
  std::unique_ptr<physics_detail::World> world_;
  double lastStepSeconds_ = 0;
};

/// Creates the physics module with its settings and adds it to the engine.
/// Add it before loading scenes; colliders and bodies already enabled join it.
Physics& addPhysics(Engine& engine, PhysicsSettings settings = {});

/// Registers Rigidbody, SphereCollider and BoxCollider with their document fields.
void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace rt
