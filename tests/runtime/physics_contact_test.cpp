#include "runtime/physics/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_fixture.h"

namespace {

using physics_test::World;

struct Report {
  std::string what;  // "enter Ball2", "stay bumper", "trigger-exit Pot1", ...
  rt::Collision c;
};

// Records the contact and trigger calls its object receives.
class Listener : public rt::Behaviour {
 public:
  std::vector<Report> reports;
  int count(const std::string& what) const {
    int n = 0;
    for (auto& r : reports) n += r.what == what;
    return n;
  }
  const Report* first(const std::string& what) const {
    for (auto& r : reports) {
      if (r.what == what) return &r;
    }
    return nullptr;
  }

 protected:
  void onCollisionEnter(const rt::Collision& c) override { reports.push_back({"enter " + c.otherTag.name(), c}); }
  void onCollisionStay(const rt::Collision& c) override { reports.push_back({"stay " + c.otherTag.name(), c}); }
  void onCollisionExit(const rt::Collision& c) override { reports.push_back({"exit " + c.otherTag.name(), c}); }
  void onTriggerEnter(rt::Collider& other) override {
    reports.push_back({"trigger-enter " + other.gameObject().tag().name(), {}});
  }
  void onTriggerExit(rt::Collider& other) override {
    reports.push_back({"trigger-exit " + other.gameObject().tag().name(), {}});
  }
};

TEST(PhysicsContactTest, BothBallsHearEnterAndExitWithTagPointNormalAndRelativeVelocity) {
  World w;
  auto& a = w.ball("A", {0, 0}, "WhiteBall");
  auto& b = w.ball("B", {2, 0}, "Ball3");
  auto& la = a.gameObject().addComponent<Listener>();
  auto& lb = b.gameObject().addComponent<Listener>();
  w.runSeconds(0.05f);
  a.setVelocity({20, 0, 0});
  w.runSeconds(0.5f);

  ASSERT_EQ(la.count("enter Ball3"), 1);
  ASSERT_EQ(lb.count("enter WhiteBall"), 1);
  const rt::Collision& ca = la.first("enter Ball3")->c;
  const rt::Collision& cb = lb.first("enter WhiteBall")->c;
  EXPECT_EQ(ca.other, &b.gameObject());
  EXPECT_EQ(ca.otherBody, &b);
  EXPECT_EQ(ca.thisCollider, a.gameObject().getComponent<rt::Collider>());
  EXPECT_EQ(cb.otherCollider, a.gameObject().getComponent<rt::Collider>());
  // the point lies between the two, on the line of centres
  EXPECT_NEAR(ca.point.y, 0, 1e-3f);
  EXPECT_NEAR(ca.point.x, cb.point.x, 1e-6f);
  EXPECT_NEAR(ca.normal.x, -1, 1e-3f) << "from the other ball towards this one";
  EXPECT_NEAR(cb.normal.x, 1, 1e-3f);
  // the speed they met with (the cloth has slowed the sliding ball a little), seen from each side
  EXPECT_GT(ca.relativeVelocity.x, 17);
  EXPECT_LT(ca.relativeVelocity.x, 20);
  EXPECT_NEAR(cb.relativeVelocity.x, -ca.relativeVelocity.x, 1e-4f);
  // they part after the hit
  EXPECT_EQ(la.count("exit Ball3"), 1);
  EXPECT_EQ(lb.count("exit WhiteBall"), 1);
}

TEST(PhysicsContactTest, ABallPressedOnACushionStaysInContactUntilItLeaves) {
  World w;
  auto& wall = w.wall("Cushion", {0.69f, 0}, {1, 4});
  auto& ball = w.ball("Ball1", {0, 0});
  auto& lb = ball.gameObject().addComponent<Listener>();
  auto& lw = wall.addComponent<Listener>();
  w.runSeconds(0.05f);
  for (int i = 0; i < 30; ++i) {
    ball.addForce({2, 0, 0});
    w.engine.runFrame();
  }
  EXPECT_EQ(lb.count("enter bumper"), 1);
  EXPECT_GT(lb.count("stay bumper"), 10);
  EXPECT_EQ(lw.count("enter Ball1"), 1) << "a fixed collider's behaviours hear it too";
  EXPECT_EQ(lb.count("exit bumper"), 0);
  ball.setVelocity({-5, 0, 0});
  w.runSeconds(0.2f);
  EXPECT_EQ(lb.count("exit bumper"), 1);
  EXPECT_EQ(lw.count("exit Ball1"), 1);
}

TEST(PhysicsContactTest, TriggersReportEnterAndExitToBothSidesAndStopNothing) {
  World w;
  auto& pocket = w.engine.createObject("Pot2");
  pocket.setTag("Pot2");
  pocket.transform().setPosition({3, 0, w.z()});
  auto& sensor = pocket.addComponent<rt::SphereCollider>();
  sensor.setRadius(0.22f);
  sensor.setIsTrigger(true);
  auto& lp = pocket.addComponent<Listener>();
  auto& ball = w.ball("Ball5", {0, 0});
  auto& lb = ball.gameObject().addComponent<Listener>();
  w.runSeconds(0.05f);
  ball.setVelocity({10, 0, 0});
  w.runSeconds(0.35f);
  EXPECT_EQ(lb.count("trigger-enter Pot2"), 1);
  EXPECT_EQ(lp.count("trigger-enter Ball5"), 1);
  EXPECT_TRUE(lb.reports.size() <= 2u) << "no collision calls for a trigger";
  w.runSeconds(0.5f);
  EXPECT_EQ(lb.count("trigger-exit Pot2"), 1);
  EXPECT_EQ(lp.count("trigger-exit Ball5"), 1);
  EXPECT_GT(ball.position().x, 4) << "the trigger did not stop the ball";
}

// A probe that places the cue ball: it hears balls come and go.
TEST(PhysicsContactTest, APlacementProbeHearsABallLeaveWhenTheBallIsSwitchedOff) {
  World w;
  auto& probe = w.engine.createObject("Probe");
  probe.transform().setPosition({0, -0.69f, w.z()});
  auto& sc = probe.addComponent<rt::SphereCollider>();
  sc.setRadius(0.19f);
  sc.setIsTrigger(true);
  auto& probeBody = probe.addComponent<rt::Rigidbody>();
  probeBody.setIsKinematic(true);
  auto& listener = probe.addComponent<Listener>();
  auto& ball = w.ball("Ball7", {0.3f, -0.69f});
  w.runSeconds(0.05f);
  EXPECT_EQ(listener.count("trigger-enter Ball7"), 1);
  // moved clear by game code
  probe.transform().setPosition({-1, -0.69f, w.z()});
  w.runSeconds(0.05f);
  EXPECT_EQ(listener.count("trigger-exit Ball7"), 1);
  probe.transform().setPosition({0.2f, -0.69f, w.z()});
  w.runSeconds(0.05f);
  EXPECT_EQ(listener.count("trigger-enter Ball7"), 2);
  ball.gameObject().setActive(false);
  w.runSeconds(0.05f);
  EXPECT_EQ(listener.count("trigger-exit Ball7"), 2);
}

TEST(PhysicsContactTest, IgnoredLayersPassThroughEachOtherButStillMeetTheRest) {
  World w;
  int travel = w.physics.nameToLayer("WhiteBallTravel");
  int balls = w.physics.nameToLayer("Ball");
  ASSERT_EQ(travel, 11);
  ASSERT_EQ(balls, 9);
  EXPECT_TRUE(w.physics.getIgnoreLayerCollision(travel, balls));
  EXPECT_FALSE(w.physics.getIgnoreLayerCollision(travel, w.physics.nameToLayer("Cushion")));

  auto& cue = w.ball("WhiteBall", {0, 0}, "WhiteBall", travel);
  auto& object = w.ball("Ball1", {1.5f, 0}, "Ball1", balls);
  w.wall("Cushion", {4, 0}, {0.5f, 4});
  auto& lc = cue.gameObject().addComponent<Listener>();
  w.runSeconds(0.05f);
  cue.setVelocity({10, 0, 0});
  w.runSeconds(0.25f);
  EXPECT_GT(cue.position().x, 1.5f) << "passed through the object ball";
  EXPECT_EQ(object.velocity(), rt::Vec3{});
  EXPECT_EQ(lc.count("enter Ball1"), 0);
  w.runSeconds(0.3f);
  EXPECT_EQ(lc.count("enter bumper"), 1);
  EXPECT_LT(cue.velocity().x, 0) << "the cushion still stops it";

  // a layer change takes effect at the next step, even for a pair already overlapping
  w.physics.ignoreLayerCollision(travel, balls, false);
  EXPECT_FALSE(w.physics.getIgnoreLayerCollision(balls, travel));
}

TEST(PhysicsContactTest, ACueBallMadeATriggerWhileTouchingSwitchesToTriggerCalls) {
  World w;
  auto& cue = w.ball("WhiteBall", {0, 0}, "WhiteBall", 8);
  auto& object = w.ball("Ball2", {0.375f, 0}, "Ball2");
  auto& lc = cue.gameObject().addComponent<Listener>();
  w.runSeconds(0.05f);
  EXPECT_EQ(lc.count("enter Ball2"), 1);
  cue.gameObject().getComponent<rt::Collider>()->setIsTrigger(true);
  w.runSeconds(0.05f);
  EXPECT_EQ(lc.count("exit Ball2"), 1);
  EXPECT_EQ(lc.count("trigger-enter Ball2"), 1);
  (void)object;
}

}  // namespace
