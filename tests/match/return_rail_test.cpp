#include "rules_scenario.h"

// Potted balls roll down the return rail and settle there, one behind the
// other, and then stay put for the rest of the match.

namespace {

class ReturnRail : public RulesTable {
 protected:
  void runSeconds(double seconds) {
    double end = now() + seconds;
    while (now() < end) engine->runFrame();
  }
  rt::Rigidbody& body(int k) { return *ball(k).getComponent<rt::Rigidbody>(); }
};

TEST_F(ReturnRail, PottedBallsSettleInARowAndStayPut) {
  afterBreak();
  place({{0, -2, -0.69f}, {3, 0, -0.69f}, {5, 1, 1}, {8, -4, 1}});
  turnStart();
  pot(3, 2);
  runSeconds(2.5);  // the next ball follows a little later, as in play
  pot(5, 4);
  runSeconds(12);

  const float r = 0.19f;
  for (int k : {3, 5}) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(lock(k).onRail());
    EXPECT_TRUE(body(k).isKinematic()) << "a ball at rest in the rail leaves the simulation";
    EXPECT_EQ(body(k).velocity(), rt::Vec3{});
  }
  rt::Vec3 first = at(3), second = at(5);
  EXPECT_NEAR(first.x, second.x, 0.02f);
  EXPECT_NEAR(second.y - first.y, 2 * r, 0.05f) << "the second ball rests against the first, uphill of it";

  runSeconds(5);
  EXPECT_EQ(at(3), first);
  EXPECT_EQ(at(5), second);

  // a new rack brings a settled ball back into play as an ordinary ball
  lock(3).resetForPlay();
  EXPECT_FALSE(body(3).isKinematic());
  EXPECT_FALSE(lock(3).onRail());
}

}  // namespace
