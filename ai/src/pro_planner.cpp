/*
 * Chooses a shot, and with ball in hand a place for the cue ball, by simulating candidates and
 * scoring what each one leaves. plan() settles the place first and the shot second, while a break
 * goes to planBreak(). In planShot() the geometry of directPot() picks the pots cheaply, play()
 * simulates them, valueOf() turns the judged result into a number, and judgeUnderNoise() averages
 * that number over small errors of the hand, so that forgiving shots win. Safeties, banks and
 * kicks are tried only when the best pot scores too low.
 */
#include "ai/pro_planner.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;

// Values of a shot's result, on one scale.
constexpr double kWin = 3, kLoss = -3, kFoul = -1.2, kKeep = 1.5;
// How much the next shot's ease adds to a kept turn, and how much the
// opponent's ease takes from a turn given away.
constexpr double kPositionWeight = 0.4, kOpponentWeight = 0.9;
// Below this mean value a pot is not worth its risk and safeties are tried.
constexpr double kSafetyBelow = 0.35;

// How much of a pocket's mouth the object ball may use (units either side of
// its centre line): corners take a ball from a wide angle, the side pockets
// less so.
constexpr double kCornerTolerance = 0.12, kSideTolerance = 0.085;

bool isSidePocket(int number) { return number == 2 || number == 5; }

rt::Vec2 unit(rt::Vec2 v) {
  // A vector too short to divide by has no usable direction; it becomes {1, 0}, so callers still
  // get length one.
  float m = v.magnitude();
  return m > 1e-9f ? v * (1.0f / m) : rt::Vec2{1, 0};
}
float dot(rt::Vec2 a, rt::Vec2 b) { return a.x * b.x + a.y * b.y; }
rt::Vec2 turned(rt::Vec2 v, double radians) {
  float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
rt::Vec3 flat(rt::Vec2 v) { return {v.x, v.y, 0}; }

// Distance from p to the segment a-b.
float toSegment(rt::Vec2 p, rt::Vec2 a, rt::Vec2 b) {
  rt::Vec2 ab = b - a;
  float l2 = dot(ab, ab);
  // The clamp keeps the nearest point between the ends, so a ball beyond a or b counts by its
  // distance to that end. When a and b coincide, the distance is simply to a.
  float t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
  return (p - (a + ab * t)).magnitude();
}

// No ball but the two named comes within `clear` of the segment's line.
bool pathClear(const TableState& state, rt::Vec2 a, rt::Vec2 b, int skip1, int skip2, float clear) {
  for (const TableState::Ball& o : state.balls) {
    if (o.number == skip1 || o.number == skip2) continue;
    if (toSegment(o.position, a, b) < clear) return false;
  }
  return true;
}

const TableState::Ball* cueBallOf(const TableState& state) { return state.find(0); }

// Works on a copy, so the caller's table stays as it was. If the state has no ball 0, none is
// added.
TableState withCueBallAt(const TableState& state, rt::Vec2 place) {
  TableState out = state;
  for (TableState::Ball& b : out.balls) {
    if (b.number == 0) {
      b.position = place;
      b.rotation = {};
    }
  }
  return out;
}

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

}  // namespace

struct ProPlanner::Tried {
  ProShot shot;
  double value = 0;
  double potChance = 0;
};

ProPlanner::ProPlanner(const ShotTable& table, ProNoise noise, ProHandArea hand)
    : table_(table), noise_(noise), hand_(hand) {}

// Uses geometry alone, without a simulation, so it can be run for every target and pocket. Nothing
// is returned when the ball or pocket is missing, the cut is too thin or the way is blocked;
// otherwise ease is a rough chance of the pot, above 0 and at most about 1.
std::optional<ProPlanner::DirectPot> ProPlanner::directPot(const TableState& state, rt::Vec2 cue, int ball,
                                                            int pocket) const {
  const TableState::Ball* b = state.find(ball);
  if (!b) return std::nullopt;
  const rt::TableLayout& layout = table_.layout;
  auto p = std::find_if(layout.pockets.begin(), layout.pockets.end(),
                        [&](const rt::TableLayout::Pocket& q) { return q.number == pocket; });
  if (p == layout.pockets.end()) return std::nullopt;
  const float r = layout.ballRadius;
  rt::Vec2 toPocket = p->center - b->position;
  float toPocketLength = toPocket.magnitude();
  rt::Vec2 line = unit(toPocket);
  // the side pockets take a ball only from across the table
  if (isSidePocket(pocket) && std::fabs(line.y) < 0.6f) return std::nullopt;
  // Where the cue ball's centre must be at contact: one ball diameter behind the object ball on
  // the line to the pocket.
  rt::Vec2 ghost = b->position - line * (2 * r);
  if (ghost.x < layout.clothMinX + r || ghost.x > layout.clothMaxX - r || ghost.y < layout.clothMinY + r ||
      ghost.y > layout.clothMaxY - r) {
    return std::nullopt;
  }
  rt::Vec2 toGhost = ghost - cue;
  float toGhostLength = toGhost.magnitude();
  if (toGhostLength < 1e-4f) return std::nullopt;
  rt::Vec2 aim = unit(toGhost);
  double cosCut = dot(aim, line);
  // Dropping cuts thinner than 80 degrees also removes shots that would need contact from the far
  // side, where the cosine is negative.
  if (cosCut < std::cos(80 * kDegree)) return std::nullopt;
  // Two paths must be clear: the cue ball's to the contact point, then the object ball's to the
  // pocket. The factors just under 1 let through a ball that would barely graze the path.
  if (!pathClear(state, cue, ghost, 0, ball, 2 * r * 0.98f)) return std::nullopt;
  if (!pathClear(state, b->position, p->center, 0, ball, 2 * r * 0.95f)) return std::nullopt;
  // the cue ball's path also passes the target itself only at the ghost
  DirectPot d;
  d.ball = ball;
  d.pocket = pocket;
  d.direction = flat(aim);
  d.cutDegrees = std::acos(std::clamp(cosCut, -1.0, 1.0)) / kDegree;
  d.distance = toGhostLength + toPocketLength;
  // an aim error turns the object ball's line by about error * distance / (2r cos cut)
  double sigma = noise_.aimDegrees * kDegree * (toGhostLength / (2 * r * std::max(cosCut, 0.1)) + 1) + 0.004;
  // The pocket's mouth as an angle seen from the object ball: a corner 1.2 away allows 0.12 / 1.2
  // = 0.1 radians either side. The 0.3 floor keeps the angle bounded for a ball close to the
  // pocket.
  double tolerance = (isSidePocket(pocket) ? kSideTolerance : kCornerTolerance) / std::max(toPocketLength, 0.3f);
  // Chance that a normal error of spread sigma stays inside the tolerance on both sides; when the
  // two are equal it is about 0.68.
  double chance = 2 * normalCdf(tolerance / sigma) - 1;
  // long and thin shots also need the speed judged well
  d.ease = chance * (1 - 0.02 * d.distance) * (0.6 + 0.4 * cosCut);
  if (d.ease <= 0) return std::nullopt;
  return d;
}

// Only the easiest pot counts, and 0 means no target has a direct one. valueOf adds it for a kept
// turn and subtracts it for a turn given away.
double ProPlanner::bestEase(const TableState& state, rt::Vec2 cue, const std::vector<int>& targets) const {
  double best = 0;
  for (int ball : targets) {
    for (const rt::TableLayout::Pocket& p : table_.layout.pockets) {
      if (auto d = directPot(state, cue, ball, p.number)) best = std::max(best, d->ease);
    }
  }
  return best;
}

// The results fall into separate bands: a kept turn gives about 1.5 to 1.9, a legal miss about
// -0.9 to 0, a foul -1.2 and a loss -3. Position therefore ranks shots within a band but cannot
// lift a miss above a pot. potted means a kept turn or a win, so a ball dropped in a foul does not
// set it.
double ProPlanner::valueOf(const ProTurn& turn, const TableState& before, const ShotOutcome& out, int calledPocket,
                           bool* potted) const {
  ShotVerdict v = judgeShot(turn, before, out, calledPocket);
  if (potted) *potted = v.keepsTurn || v.won;
  if (v.won) return kWin;
  if (v.lost) return kLoss;
  if (v.foul) return kFoul;
  TableState after = tableAfter(before, out);
  const TableState::Ball* cue = cueBallOf(after);
  if (!cue) return kFoul;
  if (v.keepsTurn) return kKeep + kPositionWeight * bestEase(after, cue->position, v.nextTargets);
  return -kOpponentWeight * bestEase(after, cue->position, v.nextOpponentTargets);
}

ShotOutcome ProPlanner::play(const TableState& state, const ProTurn& turn, const ProShot& shot, int& sims) const {
  ++sims;
  Strike strike = aimedStrike(table_, state, shot.direction, shot.steps, turn.cuePower, shot.spin,
                              [&](int b) { return turn.isTarget(b); });
  SimulationOptions options;
  options.maxSeconds = 30;
  return simulateShot(table_, state, strike, options);
}

ProShot ProPlanner::withNoise(const ProShot& shot, std::mt19937_64& rng) const {
  std::normal_distribution<double> normal(0, 1);
  // Drawn in its own statement because C++ does not fix the order in which arguments are
  // evaluated; this way aim takes the first draw and speed the second.
  double aim = normal(rng);
  return withNoise(shot, aim, normal(rng));
}

// Deviations are counted in standard deviations: with a speed noise of 0.05, one deviation turns
// 40 steps into 42. Everything but direction and steps is copied unchanged.
ProShot ProPlanner::withNoise(const ProShot& shot, double aimDeviations, double speedDeviations) const {
  ProShot out = shot;
  rt::Vec2 d = turned({shot.direction.x, shot.direction.y}, aimDeviations * noise_.aimDegrees * kDegree);
  out.direction = flat(unit(d));
  out.steps = std::clamp(static_cast<int>(std::lround(shot.steps * (1 + speedDeviations * noise_.speed))), 1, 50);
  return out;
}

ProPlanner::Tried ProPlanner::judgeUnderNoise(const TableState& state, const ProTurn& turn, const ProShot& shot,
                                              int tries, int& sims) const {
  // The noise is sampled the same way for every candidate: the middles of
  // equally likely slices of the normal spread, aim and speed paired in a
  // fixed shuffle. Candidates are then told apart by how far their pot
  // reaches either side of the line, not by a lucky draw.
  static constexpr double kSlices8[] = {-1.534, -0.887, -0.489, -0.157, 0.157, 0.489, 0.887, 1.534};
  static constexpr int kSpeedOrder[] = {5, 2, 7, 0, 6, 1, 4, 3};
  static constexpr double kSlices4[] = {-1.150, -0.319, 0.319, 1.150};
  static constexpr int kSpeedOrder4[] = {2, 0, 3, 1};
  // tries must be above 0, since the sums are divided by it. Callers pass 8 or 4 to match the
  // tables, so each aim slice and each speed slice is used exactly once; with 8, the first stroke
  // pairs aim -1.534 with speed 0.489.
  Tried t{shot, 0, 0};
  for (int i = 0; i < tries; ++i) {
    ProShot s = tries == 8 ? withNoise(shot, kSlices8[i], kSlices8[kSpeedOrder[i]])
                           : withNoise(shot, kSlices4[i % 4], kSlices4[kSpeedOrder4[i % 4]]);
    bool potted = false;
    t.value += valueOf(turn, state, play(state, turn, s, sims), shot.pocket, &potted);
    if (potted) t.potChance += 1;
  }
  t.value /= tries;
  t.potChance /= tries;
  t.shot.value = t.value;
  t.shot.potChance = t.potChance;
  return t;
}

// Judges two aims from each spot with four noisy strokes apiece, so a break with ball in hand
// costs up to 4 * 2 * 4 = 32 simulations. Without a cue ball or an object ball the plan comes back
// empty.
ProPlan ProPlanner::planBreak(const TableState& state, const ProTurn& turn) const {
  ProPlan plan;
  const TableState::Ball* cue = cueBallOf(state);
  // the head ball of the rack: the object ball nearest the cue ball
  const TableState::Ball* head = nullptr;
  for (const TableState::Ball& b : state.balls) {
    if (b.number == 0 || !cue) continue;
    if (!head || (b.position - cue->position).magnitude() < (head->position - cue->position).magnitude()) head = &b;
  }
  if (!cue || !head) return plan;
  std::vector<rt::Vec2> spots{cue->position};
  if (turn.ballInHand) {
    float x = std::min(hand_.maxXBeforeBreak - 0.1f, -2.9f);
    for (float dy : {0.0f, 0.9f, -0.9f}) spots.push_back({x, head->position.y + dy});
  }
  Tried best;
  best.value = -1e9;
  for (rt::Vec2 spot : spots) {
    TableState from = withCueBallAt(state, spot);
    if (spot.x != cue->position.x || spot.y != cue->position.y) {
      bool clear = std::all_of(from.balls.begin(), from.balls.end(), [&](const TableState::Ball& b) {
        return b.number == 0 || (b.position - spot).magnitude() > hand_.clearance;
      });
      if (!clear || spot.y < hand_.min.y || spot.y > hand_.max.y) continue;
    }
    for (float offset : {0.0f, 0.35f}) {
      // full on the head ball, or a little to its side to spread the rack
      rt::Vec2 at = head->position + rt::Vec2{0, (spot.y > head->position.y ? 1.0f : -1.0f) * offset * table_.layout.ballRadius};
      ProShot s;
      s.kind = ProShot::Kind::Break;
      s.direction = flat(unit(at - spot));
      s.steps = 50;
      s.spin = {0, -0.04f};
      s.ball = head->number;
      int sims = 0;
      Tried t = judgeUnderNoise(from, turn, s, 4, sims);
      plan.simulations += sims;
      if (t.value > best.value) {
        best = t;
        plan.cueBallPlace = spot;
      }
    }
  }
  plan.shot = best.shot;
  // A cue ball that stays put is reported as no place at all. The exact comparison works because
  // the first spot is a copy of its position.
  if (plan.cueBallPlace && plan.cueBallPlace->x == cue->position.x && plan.cueBallPlace->y == cue->position.y) {
    plan.cueBallPlace.reset();
  }
  return plan;
}

// The place comes first because the shot depends on it. If no spot offers a direct pot, place
// stays empty and the shot is planned from where the cue ball lies.
ProPlan ProPlanner::plan(const TableState& state, const ProTurn& turn) const {
  if (turn.breakShot) {
    return planBreak(state, turn);
  }
  ProPlan plan;
  std::optional<rt::Vec2> place;
  if (turn.ballInHand) place = placeCueBall(state, turn, &plan.simulations);
  TableState from = place ? withCueBallAt(state, *place) : state;
  // planShot's result overwrites this plan, so the simulations spent on placing are saved and
  // added back, and the place is set only afterwards.
  int before = plan.simulations;
  plan = planShot(from, turn);
  plan.simulations += before;
  plan.cueBallPlace = place;
  return plan;
}

// Works backwards from the pots: for each target and pocket it steps away from the contact point
// along five cut angles and three distances, 15 spots a pair, and keeps those where directPot
// succeeds. It returns nothing when none does.
std::optional<rt::Vec2> ProPlanner::placeCueBall(const TableState& state, const ProTurn& turn, int* simulations) const {
  const rt::TableLayout& layout = table_.layout;
  const float r = layout.ballRadius;
  float maxX = turn.headAreaOnly ? hand_.maxXBeforeBreak : hand_.max.x;
  struct Spot {
    rt::Vec2 at;
    double ease;
  };
  std::vector<Spot> spots;
  for (int ball : turn.targets) {
    const TableState::Ball* b = state.find(ball);
    if (!b) continue;
    for (const rt::TableLayout::Pocket& p : layout.pockets) {
      rt::Vec2 line = unit(p.center - b->position);
      rt::Vec2 ghost = b->position - line * (2 * r);
      for (double cut : {0.0, 15.0, -15.0, 30.0, -30.0}) {
        for (float d : {0.7f, 1.3f, 2.2f}) {
          rt::Vec2 at = ghost - turned(line, cut * kDegree) * d;
          if (at.x < hand_.min.x || at.x > maxX || at.y < hand_.min.y || at.y > hand_.max.y) continue;
          bool clear = std::all_of(state.balls.begin(), state.balls.end(), [&](const TableState::Ball& o) {
            return o.number == 0 || (o.position - at).magnitude() > hand_.clearance + 0.02f;
          });
          if (!clear) continue;
          TableState there = withCueBallAt(state, at);
          if (auto pot = directPot(there, at, ball, p.number)) spots.push_back({at, pot->ease});
        }
      }
    }
  }
  if (spots.empty()) return std::nullopt;
  std::sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.ease > b.ease; });
  // the few easiest spots, judged by the whole shot from each (position play included)
  std::optional<rt::Vec2> best;
  double bestValue = -1e9;
  // One planShot can take more than 200 simulations, so no more than three spots get one.
  std::size_t n = std::min<std::size_t>(spots.size(), 3);
  for (std::size_t i = 0; i < n; ++i) {
    ProPlan p = planShot(withCueBallAt(state, spots[i].at), turn);
    if (simulations) *simulations += p.simulations;
    if (p.shot.value > bestValue) {
      bestValue = p.shot.value;
      best = spots[i].at;
    }
  }
  return best;
}

// Sifts in stages: geometry picks the pots, one stroke without noise drops those that fail, and
// noisy strokes rank the best of the rest. sims refers into the plan, so the count of every stage
// adds up there.
ProPlan ProPlanner::planShot(const TableState& state, const ProTurn& turn) const {
  ProPlan plan;
  int& sims = plan.simulations;
  const TableState::Ball* cue = cueBallOf(state);
  if (!cue) return plan;
  if (turn.breakShot) return planBreak(state, turn);

  // 1. direct pots, easiest first
  std::vector<DirectPot> pots;
  for (int ball : turn.targets) {
    for (const rt::TableLayout::Pocket& p : table_.layout.pockets) {
      if (auto d = directPot(state, cue->position, ball, p.number)) pots.push_back(*d);
    }
  }
  std::sort(pots.begin(), pots.end(), [](const DirectPot& a, const DirectPot& b) { return a.ease > b.ease; });
  if (pots.size() > 8) pots.resize(8);

  std::vector<Tried> nominal;
  const rt::Vec2 spins[] = {{0, 0}, {0, 0.03f}, {0, 0.07f}, {0, -0.03f}, {0, -0.07f}};
  for (const DirectPot& d : pots) {
    // the least the object ball needs to reach the pocket, and harder
    int least = std::clamp(static_cast<int>(8 + 3.2 * d.distance), 8, 40);
    // A distance of 3 gives a least of 17, and so 14, 17, 23, 31 and 41 steps. On long shots the
    // cap of 50 can make the last two speeds the same.
    for (int steps : {least - 3, least, least + 6, least + 14, least + 24}) {
      for (rt::Vec2 spin : spins) {
        ProShot s;
        s.kind = ProShot::Kind::Pot;
        s.direction = d.direction;
        s.steps = std::min(steps, 50);
        s.spin = spin;
        s.ball = d.ball;
        s.pocket = d.pocket;
        s.cutDegrees = d.cutDegrees;
        bool potted = false;
        double v = valueOf(turn, state, play(state, turn, s, sims), s.pocket, &potted);
        if (potted) nominal.push_back({s, v, 1});
      }
    }
  }
  std::sort(nominal.begin(), nominal.end(), [](const Tried& a, const Tried& b) { return a.value > b.value; });
  Tried best;
  // Far below any real score, none of which is under -3, so the tests further down can tell that
  // nothing has been judged.
  best.value = -1e9;
  for (std::size_t i = 0; i < std::min<std::size_t>(nominal.size(), 8); ++i) {
    Tried t = judgeUnderNoise(state, turn, nominal[i].shot, 8, sims);
    if (t.value > best.value) best = t;
  }

  // 2. safeties, when no pot is worth its risk: a legal hit that leaves the opponent nothing
  if (best.value < kSafetyBelow) {
    // Four strokes of eight kept at 1.6 and four missed at -0.6 average 0.5, so no safety is
    // sought; three kept of eight give 0.225 and lead here. The pot stays in best, and a safety
    // must beat it.
    std::vector<Tried> safe;
    std::vector<const TableState::Ball*> reachable;
    for (int ball : turn.targets) {
      const TableState::Ball* b = state.find(ball);
      if (b && pathClear(state, cue->position, b->position, 0, ball, 2 * table_.layout.ballRadius * 0.98f)) reachable.push_back(b);
    }
    std::sort(reachable.begin(), reachable.end(), [&](const TableState::Ball* a, const TableState::Ball* b) {
      return (a->position - cue->position).magnitude() < (b->position - cue->position).magnitude();
    });
    if (reachable.size() > 4) reachable.resize(4);
    for (const TableState::Ball* b : reachable) {
      rt::Vec2 line = unit(b->position - cue->position);
      for (double cut : {-50.0, -20.0, 0.0, 20.0, 50.0}) {
        rt::Vec2 ghost = b->position - turned(line, cut * kDegree) * (2 * table_.layout.ballRadius);
        for (int steps : {9, 16, 26}) {
          ProShot s;
          s.kind = ProShot::Kind::Safety;
          s.direction = flat(unit(ghost - cue->position));
          s.steps = steps;
          s.ball = b->number;
          // judgeShot never matches pocket 0, so dropping the eight here when it has to be called
          // scores as a loss.
          double v = valueOf(turn, state, play(state, turn, s, sims), 0, nullptr);
          safe.push_back({s, v, 0});
        }
      }
    }
    // 3. nothing direct: banks and kicks, every few degrees round the cue ball
    if (pots.empty() || reachable.empty()) {
      // 120 directions 3 degrees apart make the full circle. What lies in the way is not checked
      // beforehand; the simulation decides, and fouls and losses are left off the list.
      for (int k = 0; k < 120; ++k) {
        ProShot s;
        s.kind = ProShot::Kind::BankOrKick;
        s.direction = flat(turned({1, 0}, k * 3 * kDegree));
        s.steps = 30;
        bool potted = false;
        double v = valueOf(turn, state, play(state, turn, s, sims), 0, &potted);
        if (v > kFoul) safe.push_back({s, v, potted ? 1.0 : 0.0});
      }
    }
    std::sort(safe.begin(), safe.end(), [](const Tried& a, const Tried& b) { return a.value > b.value; });
    // A single stroke without noise flatters risky shots, so the best three are judged under noise
    // before one may replace the pot.
    for (std::size_t i = 0; i < std::min<std::size_t>(safe.size(), 3); ++i) {
      Tried t = judgeUnderNoise(state, turn, safe[i].shot, 4, sims);
      if (t.value > best.value) best = t;
    }
  }

  // Reached when no pot worked, no target could be hit directly and every kick fouled or lost.
  if (best.value <= -1e8) {
    // nothing judged at all: straight at the nearest legal ball
    ProShot s;
    s.kind = ProShot::Kind::Fallback;
    const TableState::Ball* nearest = nullptr;
    for (int ball : turn.targets) {
      const TableState::Ball* b = state.find(ball);
      if (b && (!nearest || (b->position - cue->position).magnitude() < (nearest->position - cue->position).magnitude())) nearest = b;
    }
    // With no target on the table the shot keeps its default direction and ball.
    if (nearest) {
      s.direction = flat(unit(nearest->position - cue->position));
      s.ball = nearest->number;
    }
    s.steps = 30;
    best.shot = s;
  }
  plan.shot = best.shot;
  return plan;
}
