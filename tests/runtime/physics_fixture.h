#pragma once
// A physics world with the game's settings and helpers to make balls, for the
// physics tests.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "runtime/engine.h"
#include "runtime/physics/physics.h"
#include "runtime/physics/table_colliders.h"

namespace physics_test {

inline std::filesystem::path sourceAssets() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

inline rt::PhysicsSettings gameSettings() {
  auto r = rt::loadPhysicsSettings(sourceAssets() / "data/physics.json");
  if (!r) throw std::runtime_error(r.error);
  return r.settings;
}

inline rt::TableLayout tableLayout() {
  auto r = rt::loadTableLayout(sourceAssets() / "data/table_geometry.json");
  if (!r) throw std::runtime_error(r.error);
  return r.layout;
}

class World {
 public:
  explicit World(rt::PhysicsSettings s = gameSettings()) : physics(rt::addPhysics(engine, std::move(s))) {}

  rt::Engine engine;
  rt::Physics& physics;

  float z() const { return -0.24f; }

  /// A ball as the game builds them: sphere, ball material, body with its height frozen.
  rt::Rigidbody& ball(const std::string& name, rt::Vec2 at, const std::string& tag = "", int layer = 9) {
    const auto& b = physics.settings().ball;
    auto& o = engine.createObject(name);
    o.setTag(tag.empty() ? name : tag);
    o.setLayer(layer);
    o.transform().setPosition({at, z()});
    auto& c = o.addComponent<rt::SphereCollider>();
    c.setRadius(b.radius);
    c.setMaterial(*physics.findMaterial("ball"));
    auto& rb = o.addComponent<rt::Rigidbody>();
    rb.setMass(b.mass);
    rb.setConstraints(rt::RigidbodyConstraints::FreezePositionZ);
    rb.setMaxAngularVelocity(b.maxAngularVelocity);
    return rb;
  }

  rt::GameObject& wall(const std::string& name, rt::Vec2 at, rt::Vec2 size, float zDegrees = 0) {
    auto& o = engine.createObject(name);
    o.setTag("bumper");
    o.setLayer(10);
    o.transform().setPosition({at, z()});
    o.transform().setEulerAngles({0, 0, zDegrees});
    auto& c = o.addComponent<rt::BoxCollider>();
    c.setSize({size.x, size.y, 1});
    c.setMaterial(*physics.findMaterial("cushion"));
    return o;
  }

  rt::TableObjects table() {
    rt::TableColliderOptions options;
    options.cushionMaterial = *physics.findMaterial("cushion");
    return rt::buildTableColliders(engine, tableLayout(), options);
  }

  /// The game's strike: one impulse at the ball's centre plus an offset.
  static void strike(rt::Rigidbody& rb, rt::Vec3 impulse, rt::Vec3 offset = {}) {
    rb.addForceAtPosition(impulse, rb.position() + offset, rt::ForceMode::Impulse);
  }

  void runSeconds(float seconds) { engine.runFrames(static_cast<std::uint64_t>(seconds * 60.0f + 0.5f)); }
};

}  // namespace physics_test
