#include "runtime/physics/table_colliders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics_fixture.h"

namespace {

using physics_test::World;

class PocketWatch : public rt::Behaviour {
 public:
  std::string entered;
  float speedAtEntry = 0;
  rt::Rigidbody* body = nullptr;

 protected:
  void onTriggerEnter(rt::Collider& other) override {
    if (entered.empty() && other.gameObject().tag().contains("Pot")) {
      entered = other.gameObject().tag().name();
      speedAtEntry = body->velocity().magnitude();
    }
  }
};

TEST(PhysicsTableTest, CushionNosesAndJawsLieWhereTheGeometrySays) {
  World w;
  rt::TableObjects table = w.table();
  rt::TableLayout layout = physics_test::tableLayout();
  ASSERT_EQ(table.cushionBoxes.size(), layout.cushions.size() * 3);
  ASSERT_EQ(table.pockets.size(), 6u);
  rt::Vec2 middle{(layout.clothMinX + layout.clothMaxX) / 2, (layout.clothMinY + layout.clothMaxY) / 2};
  auto faceHit = [&](rt::Vec2 a, rt::Vec2 b, rt::Vec2 inside) {
    rt::Vec2 m = (a + b) * 0.5f;
    rt::Vec2 along = (b - a).normalized();
    rt::Vec2 n{-along.y, along.x};
    if (rt::Vec2::dot(n, inside - m) < 0) n = -n;  // towards the open side
    rt::RaycastHit hit;
    bool found = w.physics.raycast({m + n * 0.3f, w.z()}, {-n, 0}, hit, 1, rt::kAllLayers, rt::QueryTriggers::Ignore);
    EXPECT_TRUE(found);
    if (!found) return;
    EXPECT_EQ(hit.object->tag().name(), "bumper");
    EXPECT_NEAR(rt::Vec2::distance(hit.point.xy(), m), 0, 1e-3f);
    EXPECT_NEAR(hit.normal.x, n.x, 1e-3f);
    EXPECT_NEAR(hit.normal.y, n.y, 1e-3f);
  };
  for (const auto& c : layout.cushions) {
    SCOPED_TRACE(c.side);
    faceHit(c.points[0], c.points[1], middle);
    // the jaws face away from the cushion's own nose, into the pocket
    faceHit(c.points[0], c.points[3], c.points[0] - (c.points[1] - c.points[0]));
    faceHit(c.points[1], c.points[2], c.points[1] + (c.points[1] - c.points[0]));
  }
  for (std::size_t i = 0; i < layout.pockets.size(); ++i) {
    EXPECT_EQ(table.pockets[i]->tag().name(), "Pot" + std::to_string(layout.pockets[i].number));
  }
}

TEST(PhysicsTableTest, ABallRolledAtEachPocketDropsIn) {
  rt::TableLayout layout = physics_test::tableLayout();
  for (const auto& pocket : layout.pockets) {
    World w;
    w.table();
    rt::Vec2 centre{(layout.clothMinX + layout.clothMaxX) / 2, (layout.clothMinY + layout.clothMaxY) / 2};
    // corner pockets are rolled at along the diagonal of their corner, side pockets straight across
    rt::Vec2 towards = pocket.center - centre;
    rt::Vec2 dir = std::fabs(pocket.center.x - centre.x) < 1
                       ? rt::Vec2{0, towards.y > 0 ? 1.0f : -1.0f}
                       : rt::Vec2{towards.x > 0 ? 1.0f : -1.0f, towards.y > 0 ? 1.0f : -1.0f}.normalized();
    auto& ball = w.ball("Ball9", pocket.center - dir * 2.0f);
    auto& watch = ball.gameObject().addComponent<PocketWatch>();
    watch.body = &ball;
    w.runSeconds(0.05f);
    ball.setVelocity({dir * 8.0f, 0});
    w.runSeconds(1.5f);
    EXPECT_EQ(watch.entered, "Pot" + std::to_string(pocket.number));
    EXPECT_GT(watch.speedAtEntry, 4) << "Pot" << pocket.number << ": nothing stopped it on the way";
  }
}

TEST(PhysicsTableTest, ABallRollingAlongACushionPassesThePocketsWithoutSnagging) {
  rt::TableLayout layout = physics_test::tableLayout();
  const float r = layout.ballRadius;
  {
    // along the top rail, just clear of it, past the side pocket
    World w;
    w.table();
    auto& ball = w.ball("Ball4", {-3, layout.clothMaxY - r - 0.02f});
    w.runSeconds(0.05f);
    ball.setVelocity({14, 0, 0});
    w.runSeconds(0.6f);
    ASSERT_GT(ball.position().x, 1.5f);
    rt::Vec3 v = ball.velocity();
    EXPECT_LT(std::fabs(v.y), 0.05f * v.x) << "the far jaw did not catch it";
  }
  {
    // touching the top-left cushion, towards the corner pocket at its end
    World w;
    w.table();
    auto& ball = w.ball("Ball4", {-3, layout.clothMaxY - r});
    auto& watch = ball.gameObject().addComponent<PocketWatch>();
    watch.body = &ball;
    w.runSeconds(0.05f);
    ball.setVelocity({-10, 0, 0});
    w.runSeconds(1.0f);
    EXPECT_EQ(watch.entered, "Pot1");
    EXPECT_GT(watch.speedAtEntry, 5);
  }
}

TEST(PhysicsTableTest, BadGeometryNamesTheField) {
  rt::Json doc = rt::Json::parse(R"({"ballRadius": 0.19, "ballZ": -0.24, "cushionDepth": 0.14,
      "pocketTriggerRadius": 0.22, "cloth": {"minX": 0, "maxX": 1, "minY": 0, "maxY": "wide"}})");
  auto r = rt::parseTableLayout(doc);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("cloth.maxY"), std::string::npos) << r.error;
}

}  // namespace
