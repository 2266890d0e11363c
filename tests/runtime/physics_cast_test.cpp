#include "runtime/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/engine.h"

namespace {

class CastTest : public ::testing::Test {
 protected:
  rt::Engine engine;
  rt::Physics& physics = rt::addPhysics(engine);

  rt::SphereCollider& ball(const char* name, rt::Vec3 at, float radius = 0.19f, int layer = 0) {
    auto& o = engine.createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(at);
    auto& c = o.addComponent<rt::SphereCollider>();
    c.setRadius(radius);
    return c;
  }
  rt::BoxCollider& box(const char* name, rt::Vec3 at, rt::Vec3 size, float zDegrees = 0, int layer = 0) {
    auto& o = engine.createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(at);
    o.transform().setEulerAngles({0, 0, zDegrees});
    auto& c = o.addComponent<rt::BoxCollider>();
    c.setSize(size);
    return c;
  }
};

TEST_F(CastTest, RayAndSphereCastFindTheFirstHitWithPointNormalAndDistance) {
  ball("Near", {3, 0, 0});
  ball("Far", {6, 0, 0});
  rt::RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.object->name(), "Near");
  EXPECT_NEAR(hit.distance, 3 - 0.19f, 1e-5f);
  EXPECT_NEAR(hit.point.x, 3 - 0.19f, 1e-5f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-5f);

  // a sphere of radius 0.19 aimed half a radius off-centre still meets the ball
  ASSERT_TRUE(physics.sphereCast({0, 0.19f, 0}, 0.19f, {1, 0, 0}, hit));
  EXPECT_EQ(hit.object->name(), "Near");
  float expected = 3 - std::sqrt(0.38f * 0.38f - 0.19f * 0.19f);
  EXPECT_NEAR(hit.distance, expected, 1e-4f);
  // the touching point lies on the ball's surface, between the two centres
  EXPECT_NEAR(rt::Vec3::distance(hit.point, {3, 0, 0}), 0.19f, 1e-4f);
  EXPECT_NEAR(hit.normal.magnitude(), 1, 1e-4f);

  EXPECT_FALSE(physics.raycast({0, 0, 0}, {-1, 0, 0}, hit));
  EXPECT_FALSE(hit);
}

TEST_F(CastTest, MaximumDistanceAndLayerMaskLimitTheCast) {
  ball("Ball", {3, 0, 0}, 0.19f, 9);
  box("Cushion", {6, 0, 0}, {0.5f, 4, 1}, 0, 10);
  rt::RaycastHit hit;
  EXPECT_FALSE(physics.sphereCast({0, 0, 0}, 0.19f, {1, 0, 0}, hit, 2.5f));
  EXPECT_TRUE(physics.sphereCast({0, 0, 0}, 0.19f, {1, 0, 0}, hit, 2.7f));
  ASSERT_TRUE(physics.sphereCast({0, 0, 0}, 0.19f, {1, 0, 0}, hit, 100, rt::layerBit(10)));
  EXPECT_EQ(hit.object->name(), "Cushion");
  EXPECT_NEAR(hit.distance, 6 - 0.25f - 0.19f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-5f);
  EXPECT_FALSE(physics.sphereCast({0, 0, 0}, 0.19f, {1, 0, 0}, hit, 100, rt::layerBit(3)));
}

TEST_F(CastTest, SphereCastMeetsRotatedBoxEdgesAndCorners) {
  // a box turned 45 degrees shows the cast its vertical edge first
  box("Jaw", {5, 0, 0}, {1, 1, 1}, 45);
  rt::RaycastHit hit;
  ASSERT_TRUE(physics.sphereCast({0, 0, 0}, 0.2f, {1, 0, 0}, hit));
  float edge = 5 - std::sqrt(0.5f);
  EXPECT_NEAR(hit.distance, edge - 0.2f, 1e-4f);
  EXPECT_NEAR(hit.point.x, edge, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
  // passing beside the edge by less than the cast radius still touches it
  ASSERT_TRUE(physics.sphereCast({0, std::sqrt(0.5f) + 0.15f, 0}, 0.2f, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.point.x, 5, 1e-3f);
  EXPECT_FALSE(physics.sphereCast({0, std::sqrt(0.5f) + 0.25f, 0}, 0.2f, {1, 0, 0}, hit));
}

TEST_F(CastTest, TriggersAreHitUnlessTheCastIgnoresThem) {
  auto& pocket = ball("Pot1", {2, 0, 0}, 0.22f);
  pocket.setIsTrigger(true);
  ball("Ball", {4, 0, 0});
  rt::RaycastHit hit;
  ASSERT_TRUE(physics.sphereCast({0, 0, 0}, 0.1f, {1, 0, 0}, hit));
  EXPECT_EQ(hit.object->name(), "Pot1");
  ASSERT_TRUE(physics.sphereCast({0, 0, 0}, 0.1f, {1, 0, 0}, hit, 100, rt::kAllLayers, rt::QueryTriggers::Ignore));
  EXPECT_EQ(hit.object->name(), "Ball");
}

// Casts that begin inside or against a collider: what they answer is fixed.
TEST_F(CastTest, ACastStartingInsideOrTouchingAnswersTheSameEveryTime) {
  ball("Self", {0, 0, 0});
  ball("Touching", {0.38f, 0, 0});  // surfaces meet
  ball("Beyond", {3, 0, 0});
  box("Wall", {-3, 0, 0}, {0.2f, 4, 1});

  struct Case {
    rt::Vec3 direction;
    const char* expected;
    float distance;
  };
  // from the centre of "Self" with its own radius: "Self" is never reported,
  // the ball it touches is hit at once when the cast moves into it and
  // ignored when the cast moves away
  const Case cases[] = {
      {{1, 0, 0}, "Touching", 0.0f},
      {{-1, 0, 0}, "Wall", 3 - 0.1f - 0.19f},
  };
  for (const Case& c : cases) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      rt::RaycastHit hit;
      ASSERT_TRUE(physics.sphereCast({0, 0, 0}, 0.19f, c.direction, hit)) << c.expected;
      EXPECT_EQ(hit.object->name(), c.expected);
      EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    }
  }
  // a ray from inside a ball passes out of it to the next thing
  rt::RaycastHit hit;
  ASSERT_TRUE(physics.raycast({3, 0, 0}, {-1, 0, 0}, hit));
  EXPECT_EQ(hit.object->name(), "Touching");
}

TEST_F(CastTest, CastsFollowTransformsMovedByGameCode) {
  auto& c = ball("Mover", {3, 0, 0});
  rt::RaycastHit hit;
  c.transform().setPosition({0, 3, 0});
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {1, 0, 0}, hit));
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 1, 0}, hit));
  EXPECT_NEAR(hit.distance, 3 - 0.19f, 1e-5f);
  c.gameObject().setActive(false);
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 1, 0}, hit));
}

TEST_F(CastTest, OverlapSphereListsWhatItTouches) {
  ball("A", {0, 0, 0});
  ball("B", {1, 0, 0});
  box("C", {0, 2, 0}, {1, 1, 1});
  std::vector<rt::Collider*> found;
  EXPECT_EQ(physics.overlapSphere({0.5f, 0, 0}, 0.32f, found), 2u);
  EXPECT_EQ(physics.overlapSphere({0, 1.2f, 0}, 0.3f, found), 1u);
  EXPECT_EQ(found[0]->gameObject().name(), "C");
  EXPECT_EQ(physics.overlapSphere({5, 5, 0}, 0.3f, found), 0u);
}

}  // namespace
