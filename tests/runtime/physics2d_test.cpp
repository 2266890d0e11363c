#include "runtime/physics/physics2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/game_object.h"
#include "runtime/scene_document.h"

// Flat overlaps: the shape tests, and the calls a trigger and the areas it
// passes over receive as a parent turns them past it (the lucky wheel's
// pointer over its segments).

namespace {

rt::Shape2D polygon(std::vector<rt::Vec2> p) {
  rt::Shape2D s;
  s.points = std::move(p);
  return s;
}
rt::Shape2D circle(rt::Vec2 c, float r) {
  rt::Shape2D s;
  s.centre = c;
  s.radius = r;
  return s;
}

TEST(Physics2DTest, ShapesOverlapWhenTheyShareAPointAndNotOtherwise) {
  const rt::Shape2D square = polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  // a triangle off the square's corner whose bounds overlap the square's:
  // only the triangle's long edge separates them
  const rt::Shape2D wedge = polygon({{1.5f, 3}, {3, 1.5f}, {3, 3}});
  struct Case {
    const char* what;
    rt::Shape2D a, b;
    bool overlap;
  } cases[] = {
      {"squares crossing", square, polygon({{1, 1}, {3, 1}, {3, 3}, {1, 3}}), true},
      {"squares apart", square, polygon({{2.5f, 0}, {4, 0}, {4, 2}, {2.5f, 2}}), false},
      {"squares sharing an edge", square, polygon({{2, 0}, {4, 0}, {4, 2}, {2, 2}}), true},
      {"a square inside another", square, polygon({{0.5f, 0.5f}, {1, 0.5f}, {1, 1}, {0.5f, 1}}), true},
      {"a diagonal gap", square, wedge, false},
      {"a circle on a corner", square, circle({2.5f, 2.5f}, 0.8f), true},
      {"a circle off a corner", square, circle({2.5f, 2.5f}, 0.6f), false},
      {"a circle inside", square, circle({1, 1}, 0.1f), true},
      {"circles touching", circle({0, 0}, 1), circle({2, 0}, 1), true},
      {"circles apart", circle({0, 0}, 1), circle({2.1f, 0}, 1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::overlap2D(c.a, c.b), c.overlap) << c.what;
    EXPECT_EQ(rt::overlap2D(c.b, c.a), c.overlap) << c.what << ", the other way round";
  }
}

TEST(Physics2DTest, AnOutlineThatIsNotConvexIsTakenAsItsHull) {
  rt::Engine engine;
  rt::addPhysics2D(engine);
  auto& o = engine.createObject("Star");
  auto& shape = o.addComponent<rt::PolygonCollider2D>();
  // an arrow head with a notch: the notch's corner is dropped
  shape.setPoints({{0, 0}, {4, 2}, {0, 4}, {1, 2}});
  EXPECT_EQ(shape.points().size(), 3u);
  EXPECT_TRUE(rt::overlap2D(shape.worldShape(), circle({0.5f, 2}, 0.1f))) << "inside the hull, in the notch";
}

// Records the flat overlap calls its object receives.
class Listener : public rt::Behaviour {
 public:
  std::vector<std::string> calls;
  std::string last(const std::string& phase) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->rfind(phase, 0) == 0) return it->substr(phase.size() + 1);
    return "";
  }
  int count(const std::string& what) const {
    int n = 0;
    for (const auto& c : calls) n += c == what;
    return n;
  }

 protected:
  void onTriggerEnter2D(rt::Collider2D& other) override { calls.push_back("enter " + other.gameObject().name()); }
  void onTriggerStay2D(rt::Collider2D& other) override { calls.push_back("stay " + other.gameObject().name()); }
  void onTriggerExit2D(rt::Collider2D& other) override { calls.push_back("exit " + other.gameObject().name()); }
};

// A wheel of four 90-degree wedges (Fragment1 at the top, then clockwise)
// under a small trigger probe above the hub.
class TurningWheel : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::EngineConfig config;
    config.fixedDeltaTime = 1.0f / 60.0f;
    engine = std::make_unique<rt::Engine>(std::move(config));
    rt::addPhysics2D(*engine);
    wheel = &engine->createObject("Wheel");
    for (int k = 0; k < 4; ++k) {
      auto& wedge = engine->createObject("Fragment" + std::to_string(k + 1), &wheel->transform());
      std::vector<rt::Vec2> points{{0, 0}};
      // centred at 90 - 90 k degrees, 20 units long
      for (int i = -2; i <= 2; ++i) {
        float a = (90.0f - 90.0f * static_cast<float>(k) + 22.5f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        points.push_back({20 * std::cos(a), 20 * std::sin(a)});
      }
      wedge.addComponent<rt::PolygonCollider2D>().setPoints(points);
      areas.push_back(&wedge.addComponent<Listener>());
    }
    probe = &engine->createObject("Probe");
    probe->transform().setPosition({0, 15, 0});
    auto& box = probe->addComponent<rt::BoxCollider2D>();
    box.setSize({1, 1});
    box.setIsTrigger(true);
    pointer = &probe->addComponent<Listener>();
  }
  void turnTo(float degrees) {
    wheel->transform().setLocalRotation(rt::Quat::euler(0, 0, degrees));
    engine->runFrame();
  }

  std::unique_ptr<rt::Engine> engine;
  rt::GameObject* wheel = nullptr;
  rt::GameObject* probe = nullptr;
  Listener* pointer = nullptr;
  std::vector<Listener*> areas;
};

TEST_F(TurningWheel, ThePointerHearsEachSegmentItPassesAndTheSegmentsHearThePointer) {
  turnTo(0);
  EXPECT_EQ(pointer->calls, (std::vector<std::string>{"enter Fragment1", "stay Fragment1"}));
  EXPECT_EQ(areas[0]->calls, (std::vector<std::string>{"enter Probe", "stay Probe"}));
  EXPECT_TRUE(areas[1]->calls.empty()) << "areas that touch each other do not report each other";

  turnTo(10);
  EXPECT_EQ(pointer->last("stay"), "Fragment1") << "still inside the first wedge, every step";

  // turning the wheel clockwise brings the segment on its left under the pointer
  turnTo(-90);
  EXPECT_EQ(pointer->last("stay"), "Fragment4");
  EXPECT_EQ(pointer->count("exit Fragment1"), 1);
  EXPECT_EQ(areas[0]->count("exit Probe"), 1);

  turnTo(-180);
  EXPECT_EQ(pointer->last("stay"), "Fragment3");
  EXPECT_EQ(pointer->count("enter Fragment3"), 1);
}

TEST_F(TurningWheel, DisablingAColliderEndsItsOverlapsAndNothingTouchesAnAbsentShape) {
  turnTo(0);
  probe->getComponent<rt::BoxCollider2D>()->setEnabled(false);
  EXPECT_EQ(pointer->last("exit"), "Fragment1") << "told at once";
  std::size_t heard = pointer->calls.size();
  engine->runFrames(3);
  EXPECT_EQ(pointer->calls.size(), heard) << "a disabled trigger reports nothing";
  probe->getComponent<rt::BoxCollider2D>()->setEnabled(true);
  engine->runFrame();
  EXPECT_EQ(pointer->last("enter"), "Fragment1");

  // the probe moved off the wheel overlaps nothing
  probe->transform().setPosition({0, 40, 0});
  engine->runFrame();
  EXPECT_EQ(pointer->count("exit Fragment1"), 2);
  EXPECT_EQ(engine->module<rt::Physics2D>()->overlapCount(), 0u);
}

TEST(Physics2DTest, DocumentsGiveTheShapesAndTriggers) {
  rt::Engine engine;
  rt::addPhysics2D(engine);
  rt::registerPhysics2DComponents(engine.registry());
  std::string text = R"({"objects": [
    {"name": "Area", "components": [{"type": "PolygonCollider2D", "points": [[0, 0], [4, 0], [0, 4]]}]},
    {"name": "Probe", "position": [1, 1, 0], "components": [
      {"type": "CircleCollider2D", "radius": 0.5, "isTrigger": true, "offset": [0.2, 0]}]}]})";
  engine.beginBatch();
  rt::DocumentResult built = rt::buildDocument(engine, rt::Json::parse(text), "test.json");
  ASSERT_TRUE(built) << built.error;
  engine.commitBatch();
  engine.runFrame();
  EXPECT_EQ(engine.module<rt::Physics2D>()->colliders().size(), 2u);
  EXPECT_EQ(engine.module<rt::Physics2D>()->overlapCount(), 1u);
}

}  // namespace
