#include "match/shot_simulation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "match/aim_line.h"
#include "match/lock_z_position.h"
#include "match/strike.h"
#include "runtime/physics/ball_table.h"

namespace {

// A ball as the match's rules see it during the shot (what the ball's
// LockZPosition keeps on the game's table).
struct Ball {
  int number = 0;
  int index = 0;     // in the ball table
  bool active = true;  // on the table, neither potted nor gone
  bool potted = false;
  int pocket = 0;
  int hideFrame = -1;  // the frame whose end takes a dropping ball off the table
};

bool stillAndNotSpinning(rt::Vec3 v, rt::Vec3 w) {
  return rt::Vec3::approximately(v, {}) && rt::Vec3::approximately(w, {});
}

// The balls join the table in the order the game's scene makes them: the
// cue ball, then the object balls by number. Contacts in one step are
// reported in that order.
std::vector<const TableState::Ball*> joiningOrder(const TableState& state) {
  std::vector<const TableState::Ball*> order;
  for (const auto& b : state.balls) order.push_back(&b);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->number < b->number; });
  return order;
}

void placeBalls(const ShotTable& table, const TableState& state, rt::BallTable& world, std::vector<Ball>& balls) {
  for (const TableState::Ball* b : joiningOrder(state)) {
    int layer = b->number == 0 ? table.cueBallLayer : table.objectBallLayer;
    Ball ball;
    ball.number = b->number;
    ball.index = world.addBall({{b->position, table.layout.ballZ}, layer, table.ballMaterial, b->rotation});
    balls.push_back(ball);
  }
  world.settle();
}

}  // namespace

const TableState::Ball* TableState::find(int number) const {
  for (const auto& b : balls) {
    if (b.number == number) return &b;
  }
  return nullptr;
}

const BallOutcome* ShotOutcome::find(int number) const {
  for (const auto& b : balls) {
    if (b.number == number) return &b;
  }
  return nullptr;
}

ShotTable::Loaded ShotTable::load(const std::string& assetRoot) {
  Loaded out;
  auto settings = rt::loadPhysicsSettings(assetRoot + "/data/physics.json");
  if (!settings) {
    out.error = settings.error;
    return out;
  }
  auto layout = rt::loadTableLayout(assetRoot + "/data/table_geometry.json");
  if (!layout) {
    out.error = layout.error;
    return out;
  }
  ShotTable t;
  t.physics = settings.settings;
  t.layout = layout.layout;
  // the scene's table and ball templates name these materials
  for (auto [name, into] : {std::pair{"cushion", &t.colliders.cushionMaterial}, {"ball", &t.ballMaterial},
                            {"pottedBall", &t.pottedMaterial}}) {
    auto it = t.physics.materials.find(name);
    if (it == t.physics.materials.end()) {
      out.error = std::string("physics.json: materials: no material named '") + name + "'";
      return out;
    }
    *into = it->second;
  }
  t.colliders.cushionLayer = 10;
  t.colliders.pocketLayer = 12;
  // the cue controller on the game scene's cue ball holds the power meter's curve
  std::ifstream scene(assetRoot + "/scenes/Game.json");
  rt::Json doc = rt::Json::parse(scene, nullptr, false);
  if (doc.is_discarded() || !doc.contains("objects")) {
    out.error = "scenes/Game.json: cannot be read for the power meter's curve";
    return out;
  }
  for (const rt::Json& o : doc["objects"]) {
    if (!o.is_object() || o.value("name", "") != "WhiteBall" || !o.contains("components")) continue;
    for (const rt::Json& c : o["components"]) {
      if (!c.is_object() || c.value("type", "") != "CueController") continue;
      t.strikeCurve.linear = c.value("powerCurveLinear", t.strikeCurve.linear);
      t.strikeCurve.cubic = c.value("powerCurveCubic", t.strikeCurve.cubic);
    }
  }
  out.table = std::move(t);
  return out;
}

AimLine traceAim(const ShotTable& table, const TableState& state, rt::Vec3 dir) {
  AimLine aim;
  const TableState::Ball* cue = state.find(0);
  if (!cue) return aim;
  rt::BallTable world(table.physics, table.layout, table.colliders);
  std::vector<Ball> balls;
  placeBalls(table, state, world, balls);
  rt::Vec3 origin{cue->position, table.layout.ballZ};
  const float radius = table.physics.ball.radius;
  auto hit = world.sphereCast(origin, radius, dir, table.aimLength, table.aimMask);
  // a line that leaves the cloth through a pocket meets nothing there
  std::vector<PocketMouth> pockets;
  for (const auto& p : table.layout.pockets) pockets.push_back({{p.center, table.layout.ballZ}, table.layout.pocketTriggerRadius});
  const rt::TableLayout& l = table.layout;
  rt::Vec3 drop;
  if (aimEntersPocket(origin, dir, hit ? hit.distance : table.aimLength, radius,
                      {l.clothMinX, l.clothMaxX, l.clothMinY, l.clothMaxY}, pockets, drop)) {
    return aim;
  }
  if (!hit) return aim;
  aim.hit = true;
  rt::Vec3 ghost = origin + dir * hit.distance;
  aim.ghost = {ghost.x, ghost.y};
  if (hit.ball) aim.ball = balls[static_cast<std::size_t>(hit.index)].number;
  return aim;
}

Strike aimedStrike(const ShotTable& table, const TableState& state, rt::Vec3 dir, int steps, int cuePower,
                   rt::Vec2 spin, const std::function<bool(int ball)>& mayHitFirst) {
  Strike s;
  s.direction = dir;
  s.impulse = strikeImpulse(dir, steps, cuePower, table.strikeCurve);
  const TableState::Ball* cue = state.find(0);
  rt::Vec3 centre = cue ? rt::Vec3{cue->position, table.layout.ballZ} : rt::Vec3{};
  s.point = strikePoint(centre, dir, spin);
  AimLine aim = traceAim(table, state, dir);
  if (aim.hit && aim.ball > 0 && (!mayHitFirst || mayHitFirst(aim.ball))) {
    s.ghost = firstContactPlace(aim.ghost, state.find(aim.ball)->position, table.physics.ball.radius, dir);
  }
  return s;
}

ShotOutcome simulateShot(const ShotTable& table, const TableState& state, const Strike& strike,
                         const SimulationOptions& options) {
  ShotOutcome out;
  rt::BallTable world(table.physics, table.layout, table.colliders);
  world.setFreeSteps(options.freeSteps);
  if (options.bulletSeconds) world.setTimeBullet(true);
  std::vector<Ball> balls;
  placeBalls(table, state, world, balls);
  auto cueIt = std::find_if(balls.begin(), balls.end(), [](const Ball& b) { return b.number == 0; });
  if (cueIt == balls.end()) return out;
  const int cue = cueIt->index;
  const float radius = table.physics.ball.radius;
  const rt::BallSettings& rest = table.physics.ball;
  const double dt = world.stepSeconds();
  const int stepsPerFrame = std::max(1, static_cast<int>(std::lround(table.frameSeconds / dt)));
  // a dropping ball is hidden, or the cue ball gone, at the end of the frame
  // its delay first reaches
  const int hideFrames = static_cast<int>(std::ceil(LockZPosition::kHideSeconds / table.frameSeconds - 1e-6));
  const int goneFrames = static_cast<int>(std::ceil(LockZPosition::kCueBallGoneSeconds / table.frameSeconds - 1e-6));

  auto recordFrame = [&](double t) {
    if (!options.motion) return;
    ShotMotion::Frame f;
    f.time = t;
    for (const Ball& b : balls) {
      if (!world.onTable(b.index)) continue;
      std::size_t k = static_cast<std::size_t>(b.number);
      f.balls.set(k, world.position(b.index), world.velocity(b.index), world.angularVelocity(b.index));
      f.rotations[k] = world.rotation(b.index);
      if (b.active) f.onTable = static_cast<std::uint16_t>(f.onTable | (1u << k));
    }
    options.motion->frames.push_back(f);
  };
  if (options.motion) options.motion->clear();
  recordFrame(0);

  // the strike, as the cue controller makes it
  rt::Vec3 shotStart = world.position(cue);
  bool travelling = strike.ghost.has_value();
  if (travelling) world.setLayer(cue, table.travelLayer);
  world.strike(cue, strike.impulse, strike.point);
  // What the correction's cast from the shot's start meets first: while the
  // other balls lie still, the cast meets something exactly when the cue
  // ball has come this far.
  float firstMet = std::numeric_limits<float>::infinity();
  if (travelling) {
    if (auto hit = world.sphereCast(shotStart, radius, strike.direction, firstMet, table.aimMask)) firstMet = hit.distance;
  }
  auto othersStill = [&] {
    for (const Ball& b : balls) {
      if (b.index != cue && world.onTable(b.index) && !world.sleeping(b.index)) return false;
    }
    return true;
  };

  bool firstTouched = false;
  double firstTouchedAt = 0;
  auto record = [&](ShotEvent e, double t) {
    e.time = t;
    out.events.push_back(e);
  };
  auto drop = [&](Ball& b) {
    b.active = false;
    world.release(b.index);
    rt::Vec3 v = world.velocity(b.index);
    world.setVelocity(b.index, {v.x, v.y, LockZPosition::kDropSpeed});
  };
  auto pot = [&](Ball& b, int pocket, double t, int frame) {
    // a ball out of play (the cue ball dropping after its pot, say) is not potted again
    if (b.potted || !b.active) return;
    ShotEvent e{ShotEvent::Kind::Pot, b.number};
    e.pocket = pocket;
    record(e, t);
    b.pocket = pocket;
    if (b.number == 0) {
      drop(b);
      b.hideFrame = frame + goneFrames;
      return;
    }
    if (b.number == 8 && state.breakShot) {
      // on the break the eight waits off the table to be spotted again
      b.active = false;
      world.removeBall(b.index);
      return;
    }
    b.potted = true;
    world.setMaterial(b.index, table.pottedMaterial);
    drop(b);
    b.hideFrame = frame + hideFrames;
  };

  const long maxFrames = static_cast<long>(std::ceil(options.maxSeconds / table.frameSeconds - 1e-9));
  long frame = 0;
  long step = 0;
  while (frame < maxFrames) {
    ++frame;
    for (int s = 0; s < stepsPerFrame; ++s) {
      ++step;
      // the first-contact correction, before the step
      if (travelling && step > 1) {
        rt::Vec3 p = world.position(cue);
        float moved = (p - shotStart).magnitude();
        bool met = othersStill() ? firstMet <= moved
                                 : bool(world.sphereCast(shotStart, radius, strike.direction, moved, table.aimMask));
        if (met) {
          world.setPosition(cue, {strike.ghost->x, strike.ghost->y, p.z});
          world.setLayer(cue, table.cueBallLayer);
          travelling = false;
        }
      }
      const double t = static_cast<double>(step) * dt;
      for (const rt::BallTable::Contact& c : world.step()) {
        // the balls joined the table in the order of `balls`
        Ball& a = balls[static_cast<std::size_t>(c.ball)];
        if (!world.onTable(a.index)) continue;
        switch (c.with) {
          case rt::BallTable::Contact::With::Ball: {
            Ball& b = balls[static_cast<std::size_t>(c.other)];
            if (!world.onTable(b.index)) break;
            // both balls hear of it; only the cue ball's first touch counts
            if (!firstTouched && (a.number == 0) != (b.number == 0)) {
              firstTouched = true;
              firstTouchedAt = t;
              ShotEvent e{ShotEvent::Kind::FirstContact, 0};
              e.other = a.number == 0 ? b.number : a.number;
              record(e, t);
            }
            break;
          }
          case rt::BallTable::Contact::With::Cushion:
            record({ShotEvent::Kind::Cushion, a.number}, t);
            break;
          case rt::BallTable::Contact::With::Pocket:
            pot(a, c.pocketNumber, t, static_cast<int>(frame));
            break;
        }
      }
      // A dropping ball that nothing on the table can meet any more leaves
      // it now: the game hides it later, but nothing could tell the two apart.
      for (Ball& b : balls) {
        if (b.hideFrame >= 0 && world.onTable(b.index) && world.outOfReach(b.index)) world.removeBall(b.index);
      }
    }
    // the frame's end: rest, then what was waiting for this frame
    bool allAtRest = true;
    for (Ball& b : balls) {
      if (!b.active || !world.onTable(b.index)) continue;
      if (LockZPosition::slow(world.velocity(b.index), world.angularVelocity(b.index), rest.sleepSpeedSquared,
                              rest.sleepAngularSpeed)) {
        world.sleep(b.index);
      }
    }
    for (Ball& b : balls) {
      if (b.hideFrame >= 0 && frame >= b.hideFrame && world.onTable(b.index)) world.removeBall(b.index);
      if (b.active && world.onTable(b.index) &&
          !stillAndNotSpinning(world.velocity(b.index), world.angularVelocity(b.index))) {
        allAtRest = false;
      }
    }
    recordFrame(static_cast<double>(frame) * table.frameSeconds);
    if (allAtRest) {
      out.finished = true;
      break;
    }
    if (options.stopAfterFirstContact && firstTouched &&
        static_cast<double>(step) * dt - firstTouchedAt >= *options.stopAfterFirstContact) {
      break;
    }
  }
  out.seconds = static_cast<double>(frame) * table.frameSeconds;
  if (options.bulletSeconds) *options.bulletSeconds += world.bulletSeconds();
  for (const TableState::Ball& from : state.balls) {
    auto it = std::find_if(balls.begin(), balls.end(), [&](const Ball& b) { return b.number == from.number; });
    BallOutcome o;
    o.number = from.number;
    rt::Vec3 p = world.position(it->index);
    o.position = {p.x, p.y};
    o.potted = it->potted || !it->active;
    o.pocket = it->pocket;
    out.balls.push_back(o);
  }
  return out;
}
