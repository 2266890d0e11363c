// Flat overlaps: separating axes for convex outlines, nearest points for circles.
#include "runtime/physics/physics2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/component_registry.h"
#include "runtime/game_object.h"
#include "runtime/transform.h"

namespace rt {

namespace {

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Andrew's monotone chain: the hull counter-clockwise, without repeated or collinear points.
std::vector<Vec2> convexHull(std::vector<Vec2> p) {
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return p;
  std::vector<Vec2> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

void project(const std::vector<Vec2>& points, Vec2 axis, float& lo, float& hi) {
  lo = std::numeric_limits<float>::infinity();
  hi = -lo;
  for (Vec2 p : points) {
    float d = Vec2::dot(p, axis);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
}

// True when some edge normal of `edges` separates the two outlines.
bool separatedByEdgeOf(const std::vector<Vec2>& edges, const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  for (std::size_t i = 0; i < edges.size(); ++i) {
    Vec2 e = edges[(i + 1) % edges.size()] - edges[i];
    Vec2 axis{-e.y, e.x};
    if (axis.x == 0 && axis.y == 0) continue;
    float alo, ahi, blo, bhi;
    project(a, axis, alo, ahi);
    project(b, axis, blo, bhi);
    if (ahi < blo || bhi < alo) return true;
  }
  return false;
}

Vec2 nearestOnSegment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = Vec2::dot(ab, ab);
  float t = len2 > 0 ? std::clamp(Vec2::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return a + ab * t;
}

bool inside(const std::vector<Vec2>& poly, Vec2 p) {
  for (std::size_t i = 0; i < poly.size(); ++i) {
    if (cross(poly[i], poly[(i + 1) % poly.size()], p) < 0) return false;
  }
  return true;
}

bool polygonCircle(const std::vector<Vec2>& poly, Vec2 c, float r) {
  if (poly.empty()) return false;
  if (poly.size() >= 3 && inside(poly, c)) return true;
  float best = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < poly.size(); ++i) {
    Vec2 q = nearestOnSegment(c, poly[i], poly[(i + 1) % poly.size()]);
    best = std::min(best, Vec2::distance(q, c));
  }
  return best <= r;
}

}  // namespace

bool overlap2D(const Shape2D& a, const Shape2D& b) {
  if (a.circle() && b.circle()) return Vec2::distance(a.centre, b.centre) <= a.radius + b.radius;
  if (a.circle()) return polygonCircle(b.points, a.centre, a.radius);
  if (b.circle()) return polygonCircle(a.points, b.centre, b.radius);
  return !separatedByEdgeOf(a.points, a.points, b.points) && !separatedByEdgeOf(b.points, a.points, b.points);
}

// ---------------------------------------------------------------- colliders

Collider2D::~Collider2D() = default;

void Collider2D::onEnable() {
  if (auto* world = gameObject().engine().module<Physics2D>()) world->add(*this);
}

void Collider2D::onDisable() {
  if (auto* world = gameObject().engine().module<Physics2D>()) world->remove(*this);
}

Vec2 Collider2D::toWorld(Vec2 local) const { return transform().transformPoint(Vec3(local + offset_, 0)).xy(); }

Shape2D BoxCollider2D::worldShape() const {
  Vec2 h = size_ * 0.5f;
  Shape2D s;
  s.points = {toWorld({-h.x, -h.y}), toWorld({h.x, -h.y}), toWorld({h.x, h.y}), toWorld({-h.x, h.y})};
  // a mirrored object turns the outline clockwise
  if (cross(s.points[0], s.points[1], s.points[2]) < 0) std::reverse(s.points.begin(), s.points.end());
  return s;
}

Shape2D CircleCollider2D::worldShape() const {
  Vec3 scale = transform().lossyScale();
  Shape2D s;
  s.centre = toWorld({0, 0});
  s.radius = std::fabs(radius_) * std::max(std::fabs(scale.x), std::fabs(scale.y));
  return s;
}

void PolygonCollider2D::setPoints(std::vector<Vec2> points) { points_ = convexHull(std::move(points)); }

Shape2D PolygonCollider2D::worldShape() const {
  std::vector<Vec2> world;
  world.reserve(points_.size());
  for (Vec2 p : points_) world.push_back(toWorld(p));
  Shape2D s;
  s.points = convexHull(std::move(world));
  // a point or a line is kept as it is; it still overlaps what it touches
  if (s.points.empty() && !points_.empty()) s.points = {toWorld(points_.front())};
  return s;
}

// ---------------------------------------------------------------- the module

void Physics2D::add(Collider2D& c) {
  if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) colliders_.push_back(&c);
}

void Physics2D::remove(Collider2D& c) {
  std::erase(colliders_, &c);
  std::vector<Pair> ended;
  std::erase_if(touching_, [&](const Pair& p) {
    bool involved = p.trigger == &c || p.area == &c;
    if (involved) ended.push_back(p);
    return involved;
  });
  for (const Pair& p : ended) send(p, Engine::ContactPhase::Exit);
}

void Physics2D::componentDestroyed(Component& component) {
  auto* c = dynamic_cast<Collider2D*>(&component);
  if (!c) return;
  std::erase(colliders_, c);
  std::erase_if(touching_, [&](const Pair& p) { return p.trigger == c || p.area == c; });
}

void Physics2D::send(const Pair& p, Engine::ContactPhase phase) {
  Engine::sendTrigger2D(p.trigger->gameObject(), phase, *p.area);
  Engine::sendTrigger2D(p.area->gameObject(), phase, *p.trigger);
}

void Physics2D::physicsStep(float) {
  if (colliders_.empty() && touching_.empty()) return;
  std::vector<Collider2D*> triggers, areas;
  for (Collider2D* c : colliders_) (c->isTrigger() ? triggers : areas).push_back(c);
  std::vector<Pair> now;
  for (Collider2D* t : triggers) {
    Shape2D ts = t->worldShape();
    for (Collider2D* a : areas) {
      if (overlap2D(ts, a->worldShape())) now.push_back({t, a});
    }
  }
  std::vector<Pair> ended, began;
  for (const Pair& p : touching_) {
    if (std::find(now.begin(), now.end(), p) == now.end()) ended.push_back(p);
  }
  for (const Pair& p : now) {
    if (std::find(touching_.begin(), touching_.end(), p) == touching_.end()) began.push_back(p);
  }
  touching_ = now;

  // a handler may disable or destroy a collider: later calls of this step skip it
  auto live = [this](const Pair& p) {
    return std::find(touching_.begin(), touching_.end(), p) != touching_.end();
  };
  for (const Pair& p : ended) send(p, Engine::ContactPhase::Exit);
  for (const Pair& p : began) {
    if (live(p)) send(p, Engine::ContactPhase::Enter);
  }
  for (const Pair& p : now) {
    if (live(p)) send(p, Engine::ContactPhase::Stay);
  }
}

Physics2D& addPhysics2D(Engine& engine) {
  if (auto* existing = engine.module<Physics2D>()) return *existing;
  auto& world = static_cast<Physics2D&>(engine.addModule(std::make_unique<Physics2D>(engine)));
  // colliders enabled before the module existed
  for (const auto& o : engine.objects()) {
    for (auto* c : o->getComponents<Collider2D>()) {
      if (c->isActiveAndEnabled()) world.add(*c);
    }
  }
  return world;
}

namespace {
template <class T>
void flatFields(ComponentRegistry::Builder<T>& b) {
  b.property("isTrigger", static_cast<void (T::*)(bool)>(&Collider2D::setIsTrigger))
      .property("offset", static_cast<void (T::*)(Vec2)>(&Collider2D::setOffset));
}
}  // namespace

void registerPhysics2DComponents(ComponentRegistry& registry) {
  auto box = registry.add<BoxCollider2D>("BoxCollider2D");
  box.property("size", &BoxCollider2D::setSize);
  flatFields(box);
  auto circle = registry.add<CircleCollider2D>("CircleCollider2D");
  circle.property("radius", &CircleCollider2D::setRadius);
  flatFields(circle);
  auto polygon = registry.add<PolygonCollider2D>("PolygonCollider2D");
  polygon.property("points", &PolygonCollider2D::setPoints);
  flatFields(polygon);
}

}  // namespace rt
