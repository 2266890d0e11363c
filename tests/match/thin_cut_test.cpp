// Every aimed hit a hit: where the aim line shows the cue ball meeting a
// ball, the struck cue ball meets that ball first, however thin the cut and
// however hard the shot.

#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "shared_shot_table.h"

#include "match/shot_simulation.h"
#include "match/strike.h"

namespace {

const ShotTable& table() { return sharedShotTable(); }

constexpr float kPi = 3.14159265358979f;

// The cue ball `apart` units before the contact, on a path that meets the
// object ball at `cut` degrees (the angle between the shot and the line of
// centres at the contact), the whole layout turned by `turn` degrees.
struct ThinCut {
  TableState state;
  rt::Vec3 dir;
};
ThinCut thinCut(float cut, float turn, float apart) {
  const float r = table().physics.ball.radius;
  const rt::Vec2 object{0.6f, -0.5f};
  float t = turn * kPi / 180, c = cut * kPi / 180;
  rt::Vec2 along{std::cos(t), std::sin(t)}, across{-along.y, along.x};
  // the path passes the object ball's centre 2r sin(cut) to the side
  rt::Vec2 contact = object - along * (2 * r * std::cos(c)) + across * (2 * r * std::sin(c));
  rt::Vec2 cue = contact - along * apart;
  return {TableState{{{0, cue, {}}, {3, object, {}}}}, rt::Vec3{along.x, along.y, 0}};
}

int firstContact(const ShotOutcome& out) {
  for (const ShotEvent& e : out.events) {
    if (e.kind == ShotEvent::Kind::FirstContact) return e.other;
  }
  return -1;
}

TEST(ThinCuts, EveryCutTheAimLineShowsIsMetAtEveryPower) {
  // cut in degrees, the layout's turn, how far the cue ball travels to the contact
  const float turns[] = {0.0f, 17.0f, 90.0f, 133.0f, 251.0f};
  const float distances[] = {0.5f, 2.0f};
  const int powers[] = {8, 25, 50};
  int shots = 0;
  for (int tenth = 800; tenth <= 890; tenth += 5) {
    float cut = static_cast<float>(tenth) / 10;
    for (float turn : turns) {
      for (float apart : distances) {
        ThinCut layout = thinCut(cut, turn, apart);
        AimLine aim = traceAim(table(), layout.state, layout.dir);
        ASSERT_TRUE(aim.hit && aim.ball == 3) << "the aim line misses at cut " << cut << ", turn " << turn;
        for (int steps : powers) {
          Strike strike = aimedStrike(table(), layout.state, layout.dir, steps, 3, {});
          ASSERT_TRUE(strike.ghost.has_value());
          SimulationOptions quick;
          quick.stopAfterFirstContact = 0.05;
          quick.maxSeconds = 5;
          ShotOutcome out = simulateShot(table(), layout.state, strike, quick);
          EXPECT_EQ(firstContact(out), 3) << "cut " << cut << " degrees, turn " << turn << ", " << apart
                                          << " units, power " << steps;
          // the object ball goes where the aim line sent it: along the line of centres
          const BallOutcome* three = out.find(3);
          ASSERT_NE(three, nullptr);
          rt::Vec2 moved = three->position - layout.state.find(3)->position;
          rt::Vec2 centres = layout.state.find(3)->position - aim.ghost;
          if (moved.magnitude() > 1e-3f) {
            float cosine = (moved.x * centres.x + moved.y * centres.y) / (moved.magnitude() * centres.magnitude());
            EXPECT_GT(cosine, std::cos(3 * kPi / 180)) << "cut " << cut << ", turn " << turn << ", power " << steps;
          }
          ++shots;
        }
      }
    }
  }
  EXPECT_EQ(shots, 19 * 5 * 2 * 3);
}

TEST(ThinCuts, OnlyThinCutsMoveTheCorrectionInsideTheBall) {
  // a thin cut goes just inside along the line of centres; a fuller one keeps
  // the ghost ball exactly, as the correction always placed it
  const float r = table().physics.ball.radius;
  struct Case {
    float cut;
    bool inside;
  };
  for (Case c : {Case{0, false}, Case{45, false}, Case{69, false}, Case{71, true}, Case{85, true}, Case{89.5f, true}}) {
    ThinCut layout = thinCut(c.cut, 30, 1);
    rt::Vec2 ghost = traceAim(table(), layout.state, layout.dir).ghost;
    rt::Vec2 obj = layout.state.find(3)->position;
    rt::Vec2 at = firstContactPlace(ghost, obj, r, layout.dir);
    if (!c.inside) {
      EXPECT_EQ(at.x, ghost.x) << c.cut;
      EXPECT_EQ(at.y, ghost.y) << c.cut;
      continue;
    }
    EXPECT_NEAR((at - obj).magnitude(), 2 * r - kFirstContactDepth, 2e-6f) << c.cut;
    rt::Vec2 a = at - obj, g = ghost - obj;
    EXPECT_NEAR(a.x * g.y - a.y * g.x, 0.0f, 1e-5f) << c.cut;  // on the line of centres
    EXPECT_GT(a.x * g.x + a.y * g.y, 0.0f) << c.cut;
  }
}

}  // namespace
