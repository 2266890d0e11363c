/*
 * Checks rotations and parent-child placement by comparing world and local values within a small
 * tolerance. Rotations are compared by what they do to the three axes, since different Euler
 * triples can express the same turn.
 */
#include "runtime/transform.h"

#include <gtest/gtest.h>

#include "runtime/engine.h"

namespace {

void expectNear(rt::Vec3 a, rt::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transform, EulerAnglesRoundTripInDegrees) {
  for (rt::Vec3 e : {rt::Vec3{0, 0, 90}, rt::Vec3{10, 20, 30}, rt::Vec3{0, 0, 359}, rt::Vec3{45, 300, 200}}) {
    rt::Vec3 back = rt::Quat::euler(e).eulerAngles();
    // the same rotation, whatever Euler triple expresses it
    for (rt::Vec3 v : {rt::Vec3::right(), rt::Vec3::up(), rt::Vec3::forward()}) {
      expectNear(rt::Quat::euler(back) * v, rt::Quat::euler(e) * v);
    }
  }
  expectNear(rt::Quat::euler(0, 0, 90).eulerAngles(), {0, 0, 90});
  expectNear(rt::Quat::euler(0, 0, 90) * rt::Vec3::right(), rt::Vec3::up());
}

TEST(Transform, WorldPlacementFollowsParents) {
  rt::Engine engine;
  auto& table = engine.createObject("Table");
  auto& cue = engine.createObject("Cue", &table.transform());
  table.transform().setPosition({1, 0, 0});
  table.transform().setEulerAngles({0, 0, 90});
  table.transform().setLocalScale({2, 2, 2});
  cue.transform().setLocalPosition({1, 0, 0});
  // Local (1, 0, 0) is scaled to (2, 0, 0), turned 90 degrees to (0, 2, 0), then moved by the
  // table's (1, 0, 0).
  expectNear(cue.transform().position(), {1, 2, 0});
  expectNear(cue.transform().lossyScale(), {2, 2, 2});
  cue.transform().setPosition({0, 0, 0});
  // The same steps undone: (-1, 0, 0) from the table, turned back to (0, 1, 0), then halved.
  expectNear(cue.transform().localPosition(), {0, 0.5f, 0});
  expectNear(table.transform().inverseTransformPoint(cue.transform().position()), cue.transform().localPosition());

  // re-parenting keeps the world placement
  cue.transform().setParent(nullptr);
  expectNear(cue.transform().position(), {0, 0, 0});
  expectNear(cue.transform().eulerAngles(), {0, 0, 90});
  // a transform cannot become its own ancestor
  cue.transform().setParent(&table.transform());
  // This call must be ignored, leaving both parent links as they were.
  table.transform().setParent(&cue.transform());
  EXPECT_EQ(cue.transform().parent(), &table.transform());
  EXPECT_EQ(table.transform().parent(), nullptr);
}

}  // namespace
