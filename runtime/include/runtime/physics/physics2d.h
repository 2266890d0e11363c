#pragma once
// Flat shapes in the x-y plane that report when they overlap: a trigger
// (a sensor) and an area (any other flat collider). Nothing moves them or
// stops them; they follow their objects' transforms, so a shape on a turning
// interface element turns with it. After every physics step each pair of a
// trigger and an area that overlap (touching counts) is told, on both
// objects' behaviours: onTriggerEnter2D the first step they overlap,
// onTriggerStay2D every step they overlap (the first one included), and
// onTriggerExit2D the step they part or when either collider is disabled.
// Two triggers never report each other, nor do two areas.
//
//   rt::addPhysics2D(engine);
//   auto& probe = pointer.addComponent<rt::BoxCollider2D>();
//   probe.setIsTrigger(true);
//   segment.addComponent<rt::PolygonCollider2D>().setPoints({{0, 0}, {300, 80}, {300, -80}});
//
// Shapes are given in the object's local units (an interface element's
// layout units) around the object's pivot, moved by `offset`.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/component.h"
#include "runtime/engine.h"
#include "runtime/math.h"

namespace rt {

class ComponentRegistry;
class Physics2D;

/// A flat shape in world space: a convex polygon (counter-clockwise) or a circle.
struct Shape2D {
  std::vector<Vec2> points;  // empty for a circle
  Vec2 centre;               // circles
  float radius = 0;          // circles
  bool circle() const { return points.empty(); }
};

/// Whether two world shapes overlap (touching counts).
bool overlap2D(const Shape2D& a, const Shape2D& b);

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger) { isTrigger_ = trigger; }
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 offset) { offset_ = offset; }

  /// The shape where its object is now, in world units.
  virtual Shape2D worldShape() const = 0;
  /// Whether this shape overlaps the other one now.
  bool overlaps(const Collider2D& other) const { return overlap2D(worldShape(), other.worldShape()); }

 protected:
  void onEnable() override;
  void onDisable() override;
  /// A local point of the shape in world units.
  Vec2 toWorld(Vec2 local) const;

 private:
  bool isTrigger_ = false;
  Vec2 offset_;
};

class BoxCollider2D : public Collider2D {
 public:
  const char* typeName() const override { return "BoxCollider2D"; }
  /// Full width and height, centred on the offset.
  Vec2 size() const { return size_; }
  void setSize(Vec2 size) { size_ = size; }
  Shape2D worldShape() const override;

 private:
  Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
 public:
  const char* typeName() const override { return "CircleCollider2D"; }
  float radius() const { return radius_; }
  void setRadius(float radius) { radius_ = radius; }
  /// The circle grows with the larger of the object's x and y scales.
  Shape2D worldShape() const override;

 private:
  float radius_ = 0.5f;
};

class PolygonCollider2D : public Collider2D {
 public:
  const char* typeName() const override { return "PolygonCollider2D"; }
  /// The outline's corners; an outline that is not convex is taken as its convex hull.
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> points);
  Shape2D worldShape() const override;

 private:
  std::vector<Vec2> points_;
};

/// The engine module that finds the overlaps after each physics step.
class Physics2D final : public EngineModule {
 public:
  explicit Physics2D(Engine& engine) : engine_(engine) {}

  void physicsStep(float dt) override;
  void componentDestroyed(Component& component) override;

  /// Enabled colliders, in the order they were enabled.
  const std::vector<Collider2D*>& colliders() const { return colliders_; }
  /// Pairs (trigger, area) overlapping after the last step.
  std::size_t overlapCount() const { return touching_.size(); }

 private:
  friend class Collider2D;
  friend Physics2D& addPhysics2D(Engine& engine);
  void add(Collider2D& c);
  void remove(Collider2D& c);

  struct Pair {
    Collider2D* trigger;
    Collider2D* area;
    bool operator==(const Pair&) const = default;
  };
  void send(const Pair& p, Engine::ContactPhase phase);

  Engine& engine_;
  std::vector<Collider2D*> colliders_;
  std::vector<Pair> touching_;
};

/// Adds the flat-overlap module to the engine (once); enabled flat colliders join it.
Physics2D& addPhysics2D(Engine& engine);

/// Registers BoxCollider2D, CircleCollider2D and PolygonCollider2D with their document fields.
void registerPhysics2DComponents(ComponentRegistry& registry);

}  // namespace rt
