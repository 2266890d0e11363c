// The Pro level's choice on fixed layouts: the open pot it must take, the
// safety when nothing is worth trying, the called pocket, the cue ball in
// hand put where a pot is, its own break.

#include "ai/pro_planner.h"

#include <gtest/gtest.h>

#include "shared_shot_table.h"

#include <stdexcept>

namespace {

const ShotTable& table() { return sharedShotTable(); }

ProTurn groupsTaken(bool solids, const TableState& state) {
  ProTurn turn;
  turn.openTable = false;
  turn.shooterSolids = solids;
  for (const TableState::Ball& b : state.balls) {
    if (b.number == 0 || b.number == 8) continue;
    bool solid = b.number <= 7;
    (solid == solids ? turn.targets : turn.opponentTargets).push_back(b.number);
  }
  if (turn.targets.empty()) {
    turn.targets = {8};
    turn.onTheEight = true;
  }
  if (turn.opponentTargets.empty()) turn.opponentTargets = {8};
  turn.cuePower = 3;
  return turn;
}

// Plays the plan without noise and reads it with the rules.
ShotVerdict played(const ProPlanner& planner, const TableState& state, const ProTurn& turn, const ProPlan& plan,
                   ShotOutcome* out = nullptr) {
  TableState from = state;
  if (plan.cueBallPlace) {
    for (TableState::Ball& b : from.balls) {
      if (b.number == 0) b.position = *plan.cueBallPlace;
    }
  }
  Strike strike = aimedStrike(planner.table(), from, plan.shot.direction, plan.shot.steps, turn.cuePower, plan.shot.spin,
                              [&](int b) { return turn.isTarget(b); });
  ShotOutcome o = simulateShot(planner.table(), from, strike);
  if (out) *out = o;
  return judgeShot(turn, from, o, plan.shot.pocket);
}

TEST(ProPlanner, TakesAnOpenPot) {
  // the 3 sits in front of the top-right corner pocket, the cue ball behind it
  TableState state{{{0, {1.5f, 0.2f}, {}}, {3, {4.2f, 1.3f}, {}}, {8, {-3.5f, -2.0f}, {}}, {12, {-1.0f, -2.5f}, {}}}};
  ProTurn turn = groupsTaken(true, state);
  ProPlanner planner(table());
  ProPlan plan = planner.plan(state, turn);
  EXPECT_EQ(plan.shot.kind, ProShot::Kind::Pot);
  EXPECT_EQ(plan.shot.ball, 3);
  EXPECT_EQ(plan.shot.pocket, 3);
  EXPECT_GT(plan.shot.potChance, 0.8);
  ShotOutcome out;
  ShotVerdict v = played(planner, state, turn, plan, &out);
  EXPECT_TRUE(v.keepsTurn);
  ASSERT_NE(out.find(3), nullptr);
  EXPECT_TRUE(out.find(3)->potted);
}

TEST(ProPlanner, PlaysASafetyWhenNoPotIsWorthIt) {
  // its only ball is frozen on the bottom cushion far from every pocket's line,
  // the opponent's balls lie open: no pot, so a legal hit that leaves little
  TableState state{{{0, {-3.0f, 0.8f}, {}},
                    {2, {-2.6f, -3.288f + 0.191f}, {}},
                    {8, {3.0f, 1.2f}, {}},
                    {9, {2.0f, -1.0f}, {}},
                    {10, {-1.0f, 0.5f}, {}}}};
  ProTurn turn = groupsTaken(true, state);
  ProPlanner planner(table());
  ProPlan plan = planner.plan(state, turn);
  EXPECT_NE(plan.shot.kind, ProShot::Kind::Pot);
  ShotVerdict v = played(planner, state, turn, plan);
  EXPECT_FALSE(v.foul);
  EXPECT_FALSE(v.lost);
}

TEST(ProPlanner, CallsThePocketItPotsTheEightIn) {
  TableState state{{{0, {-1.0f, -2.2f}, {}}, {8, {-3.6f, -2.7f}, {}}, {11, {2.0f, 1.0f}, {}}}};
  ProTurn turn = groupsTaken(true, state);
  turn.callsTheEight = true;
  ProPlanner planner(table());
  ProPlan plan = planner.plan(state, turn);
  EXPECT_EQ(plan.shot.kind, ProShot::Kind::Pot);
  EXPECT_EQ(plan.shot.ball, 8);
  EXPECT_EQ(plan.shot.pocket, 4);
  ShotVerdict v = played(planner, state, turn, plan);
  EXPECT_TRUE(v.won);
}

TEST(ProPlanner, PutsTheCueBallInHandWhereAPotIs) {
  // from where the cue ball lies the 5 is hidden behind the 10; in hand it goes where the 5 pots
  TableState state{{{0, {-4.0f, -0.6f}, {}}, {10, {-2.0f, -0.6f}, {}}, {5, {1.0f, -0.6f}, {}}, {8, {3.5f, 1.0f}, {}}}};
  ProTurn turn = groupsTaken(true, state);
  turn.ballInHand = true;
  ProPlanner planner(table());
  ProPlan plan = planner.plan(state, turn);
  ASSERT_TRUE(plan.cueBallPlace.has_value());
  EXPECT_EQ(plan.shot.ball, 5);
  ShotVerdict v = played(planner, state, turn, plan);
  EXPECT_TRUE(v.keepsTurn);
}

TEST(ProPlanner, TheSameTableGivesTheSamePlan) {
  TableState state{{{0, {0.5f, -1.0f}, {}}, {1, {2.0f, 0.5f}, {}}, {6, {-2.0f, -2.0f}, {}}, {8, {3.5f, -2.5f}, {}}, {13, {-3.0f, 1.0f}, {}}}};
  ProTurn turn = groupsTaken(true, state);
  ProPlanner planner(table());
  ProPlan a = planner.plan(state, turn), b = planner.plan(state, turn);
  EXPECT_EQ(a.shot.direction.x, b.shot.direction.x);
  EXPECT_EQ(a.shot.direction.y, b.shot.direction.y);
  EXPECT_EQ(a.shot.steps, b.shot.steps);
  EXPECT_EQ(a.simulations, b.simulations);
}

}  // namespace
