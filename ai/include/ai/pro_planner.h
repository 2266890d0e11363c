#pragma once
// The Pro level's planner: it chooses a shot the way a strong player does.
// For every legal ball and pocket it lists the direct pots (the ghost ball
// behind the object ball, both paths clear, the cut and the side pockets'
// angle possible); for the best of them it tries powers and spins, plays
// each one in a scratch world with the game's own physics (simulateShot),
// reads the result with the rules (judgeShot) and values where the cue ball
// stops for the next pot; the best few are played again under the execution
// noise the Pro shoots with, and the one worth most on average is taken.
// When no pot is worth its risk it looks for a safety (a legal hit that
// leaves the opponent nothing), and when nothing is open it sweeps the
// directions for banks and kicks. It breaks from a spot of its own choice
// and places the cue ball in hand where the best pot is.
//
// The planner is a pure function of the table and the turn: the same answer
// on any thread, at any time. The noise it judges under is sampled the same
// way for every shot; the Pro's own hand draws from it at random.

#include <cstdint>
#include <optional>
#include <random>

#include "ai/pro_turn.h"
#include "match/shot_simulation.h"

/// How far the Pro's strike strays from its intention: a normal spread of
/// the aim (degrees) and of the speed (a fraction of it, as meter steps).
struct ProNoise {
  double aimDegrees = 0.125;
  double speed = 0.02;
};

/// What the Pro means to play.
struct ProShot {
  enum class Kind { Pot, BankOrKick, Safety, Break, Fallback };
  Kind kind = Kind::Fallback;
  /// Unit direction in the table plane.
  rt::Vec3 direction{1, 0, 0};
  /// Power meter steps, 1-50.
  int steps = 30;
  /// The spin offset (side, follow/draw) as the spin control sets it.
  rt::Vec2 spin;
  /// The ball it means to pot and the pocket (1-6; 0 for none).
  int ball = 0;
  int pocket = 0;
  /// A pot's cut (degrees between the shot and the line of centres).
  double cutDegrees = 0;
  /// A clear pot line with a cut under 60 degrees: a shot a strong player makes.
  bool makeable() const { return kind == Kind::Pot && cutDegrees < 60; }
  /// The planner's reading: the mean value under noise (a kept turn about 1,
  /// a foul about -1.2, a win 3) and the share of noisy tries that potted.
  double value = 0;
  double potChance = 0;
};

struct ProPlan {
  ProShot shot;
  /// Where it puts the cue ball first (ball in hand).
  std::optional<rt::Vec2> cueBallPlace;
  /// Shots simulated while planning.
  int simulations = 0;
};

/// The cue ball's area in hand: the box it may be put in, the clearance it
/// keeps from other balls, and the head area's end before the break.
struct ProHandArea {
  rt::Vec2 min{-5.165136f, -3.097622f};
  rt::Vec2 max{5.202874f, 1.804678f};
  float maxXBeforeBreak = -2.735605f;
  float clearance = 0.4f;
};

class ProPlanner {
 public:
  ProPlanner(const ShotTable& table, ProNoise noise = {}, ProHandArea hand = {});

  /// The shot to play (and where to put the cue ball when in hand).
  ProPlan plan(const TableState& state, const ProTurn& turn) const;
  /// The shot to play from the table as it is (no placing).
  ProPlan planShot(const TableState& state, const ProTurn& turn) const;
  /// Where to put the cue ball in hand: the best of a few spots behind the
  /// easiest pots (the head area before the break).
  std::optional<rt::Vec2> placeCueBall(const TableState& state, const ProTurn& turn, int* simulations = nullptr) const;

  /// The strike as the Pro's hand plays it: the aim turned and the steps
  /// changed by one draw of the noise.
  ProShot withNoise(const ProShot& shot, std::mt19937_64& rng) const;
  /// The strike with the aim and speed off by the given numbers of standard deviations.
  ProShot withNoise(const ProShot& shot, double aimDeviations, double speedDeviations) const;

  /// How makeable a direct pot is from the cue ball's place (0 none, 1 sure):
  /// both paths clear, the cut under 80 degrees, the chance under the aim
  /// noise that the object ball goes in. Also gives the direction and cut.
  struct DirectPot {
    int ball = 0;
    int pocket = 0;
    rt::Vec3 direction;
    double cutDegrees = 0;
    double ease = 0;
    double distance = 0;  // cue ball to contact plus object ball to pocket
  };
  std::optional<DirectPot> directPot(const TableState& state, rt::Vec2 cueBall, int ball, int pocket) const;
  /// The best direct pot on targets from the cue ball's place.
  double bestEase(const TableState& state, rt::Vec2 cueBall, const std::vector<int>& targets) const;

  const ShotTable& table() const { return table_; }
  const ProNoise& noise() const { return noise_; }

 private:
  struct Tried;
  double valueOf(const ProTurn& turn, const TableState& before, const ShotOutcome& out, int calledPocket,
                 bool* potted) const;
  /// The mean value over 8 (or 4) fixed samples of the noise.
  Tried judgeUnderNoise(const TableState& state, const ProTurn& turn, const ProShot& shot, int tries, int& sims) const;
  ShotOutcome play(const TableState& state, const ProTurn& turn, const ProShot& shot, int& sims) const;
  ProPlan planBreak(const TableState& state, const ProTurn& turn) const;

  const ShotTable& table_;
  ProNoise noise_;
  ProHandArea hand_;
};
