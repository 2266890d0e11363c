#include "match/shot_simulator.h"

#include <cmath>
#include <set>

#include "match/cue_controller.h"
#include "match/data_game_manager.h"
#include "match/dont_go_throught_things.h"
#include "match/game_manager.h"
#include "match/lock_z_position.h"
#include "match/shot_log.h"
#include "match/spawn_balls_script.h"
#include "match/spin_controller.h"
#include "runtime/engine.h"
#include "runtime/physics/collider.h"
#include "runtime/physics/rigidbody.h"

namespace {

constexpr float kClothMinX = -5.355f, kClothMaxX = 5.393f, kClothMinY = -3.288f, kClothMaxY = 1.995f;
constexpr float kSpinLimit = 0.0825f;
constexpr float kBallZ = -0.24f;

bool number(const rt::Json& j) { return j.is_number(); }

}  // namespace

SimulationParse parseSimulationRequest(const rt::Json& doc) {
  SimulationParse out;
  auto fail = [&](std::string e) {
    out.error = std::move(e);
    return out;
  };
  if (!doc.is_object()) return fail("the file must hold a JSON object with \"balls\" and \"strike\"");
  for (auto& [key, value] : doc.items()) {
    if (key != "balls" && key != "strike" && key != "comment") return fail("unknown field '" + key + "'");
  }
  if (!doc.contains("balls") || !doc["balls"].is_array()) return fail("'balls' must be an array");
  SimulationRequest r;
  std::set<int> seen;
  for (std::size_t i = 0; i < doc["balls"].size(); ++i) {
    const rt::Json& b = doc["balls"][i];
    std::string where = "balls[" + std::to_string(i) + "]";
    if (!b.is_object()) return fail(where + " must be an object with number, x and y");
    if (!b.contains("number") || !b["number"].is_number_integer()) return fail(where + ".number must be an integer 0-15");
    int n = b["number"].get<int>();
    if (n < 0 || n > 15) return fail(where + ".number must be 0-15 (0 is the cue ball)");
    if (!seen.insert(n).second) return fail(where + ".number " + std::to_string(n) + " is listed twice");
    if (!b.contains("x") || !number(b["x"])) return fail(where + ".x must be a number");
    if (!b.contains("y") || !number(b["y"])) return fail(where + ".y must be a number");
    float x = b["x"].get<float>(), y = b["y"].get<float>();
    if (x < kClothMinX || x > kClothMaxX || y < kClothMinY || y > kClothMaxY) {
      return fail(where + " lies off the cloth (x " + std::to_string(kClothMinX) + ".." + std::to_string(kClothMaxX) +
                  ", y " + std::to_string(kClothMinY) + ".." + std::to_string(kClothMaxY) + ")");
    }
    r.balls.push_back({n, x, y});
  }
  if (!seen.count(0)) return fail("balls must include the cue ball (number 0)");
  if (!doc.contains("strike") || !doc["strike"].is_object()) return fail("'strike' must be an object");
  const rt::Json& s = doc["strike"];
  for (auto& [key, value] : s.items()) {
    if (key != "direction" && key != "target" && key != "power" && key != "spin") {
      return fail("strike." + key + " is not a field of a strike");
    }
  }
  if (s.contains("direction") == s.contains("target")) return fail("strike needs exactly one of direction or target");
  if (s.contains("direction")) {
    if (!number(s["direction"])) return fail("strike.direction must be a number of degrees");
    r.directionDegrees = s["direction"].get<float>();
  } else {
    const rt::Json& t = s["target"];
    if (!t.is_array() || t.size() != 2 || !number(t[0]) || !number(t[1])) return fail("strike.target must be [x, y]");
    r.target = rt::Vec2{t[0].get<float>(), t[1].get<float>()};
  }
  if (!s.contains("power") || !s["power"].is_number_integer()) return fail("strike.power must be an integer 1-50");
  r.power = s["power"].get<int>();
  if (r.power < 1 || r.power > 50) return fail("strike.power must be 1-50");
  if (s.contains("spin")) {
    const rt::Json& sp = s["spin"];
    if (!sp.is_array() || sp.size() != 2 || !number(sp[0]) || !number(sp[1])) {
      return fail("strike.spin must be [side, vertical]");
    }
    r.spin = {sp[0].get<float>(), sp[1].get<float>()};
    if (std::fabs(r.spin.x) > kSpinLimit || std::fabs(r.spin.y) > kSpinLimit) {
      return fail("strike.spin: each offset must be within +-0.0825");
    }
  }
  out.request = std::move(r);
  return out;
}

rt::Json runSimulation(rt::Engine& engine, const SimulationRequest& request, double maxSeconds) {
  GameManager& gm = GameManager::Instance();
  CueController* cue = gm.cueController;
  rt::Json out;
  if (!cue || !gm.balls[0]) {
    out["error"] = "the game scene is not loaded";
    return out;
  }
  std::vector<ShotEvent> events;
  std::array<int, 16> pocketOf{};
  ShotLog::setRecorder([&](const ShotEvent& e) {
    events.push_back(e);
    if (e.kind == ShotEvent::Kind::Pot) pocketOf[static_cast<std::size_t>(e.ball)] = e.pocket;
  });

  std::array<const SimulationRequest::Ball*, 16> placed{};
  for (const auto& b : request.balls) placed[static_cast<std::size_t>(b.number)] = &b;
  for (int k = 0; k < 16; ++k) {
    rt::GameObject* ball = gm.balls[static_cast<std::size_t>(k)];
    if (!ball) continue;
    auto* lock = ball->getComponent<LockZPosition>();
    auto* body = ball->getComponent<rt::Rigidbody>();
    if (const auto* p = placed[static_cast<std::size_t>(k)]) {
      ball->setActive(true);
      if (lock) lock->resetForPlay();
      if (k > 0) DataGameManager::Instance().balls[static_cast<std::size_t>(k - 1)] = ball;
      if (body) body->setPosition({p->x, p->y, kBallZ});
      if (auto* guard = ball->getComponent<DontGoThroughtThings>()) guard->teleported();
    } else {
      // off the table, as if potted before the shot
      if (lock) lock->ballActive = false;
      ball->setActive(false);
      if (k > 0) DataGameManager::Instance().balls[static_cast<std::size_t>(k - 1)] = nullptr;
    }
  }
  rt::Vec3 white = gm.balls[0]->transform().position();
  float degrees = request.directionDegrees
                      ? *request.directionDegrees
                      : std::atan2(request.target->y - white.y, request.target->x - white.x) * rt::kRad2Deg;
  if (cue->cue) {
    rt::Vec3 c = cue->cue->transform().position();
    cue->cue->transform().setPosition({white.x, white.y, c.z});
    // the cue lies behind the ball: it points the shot the other way round
    cue->cue->transform().setRotation(rt::Quat::euler(0, 0, degrees - 180));
  }
  // a shot studied on its own: no turn to keep, no break to judge
  gm.setHasCueInHand(false);
  gm.setWasFault(false);
  gm.faultMessage.clear();
  gm.firstBallTouched = false;
  gm.ballTouchedBand = 0;
  cue->ballsInMovement = false;
  cue->dataSent = false;
  cue->showBallHand(false, false);
  cue->drawTargetLines();
  cue->steps = request.power;
  cue->trickShotAdd = {0, request.spin.x, request.spin.y};
  cue->isServer = true;
  gm.stopTimer = false;
  cue->shouldShot = true;

  double start = engine.time().time;
  bool struck = false;
  std::array<rt::Vec3, 16> atRest{};
  auto keep = [&] {
    for (std::size_t k = 0; k < 16; ++k) {
      if (gm.balls[k]) atRest[k] = gm.balls[k]->transform().position();
    }
  };
  keep();
  SpawnBallsScript* rack = cue->_SpawnBallsScript;
  bool rested = false;
  while (engine.time().time - start < maxSeconds) {
    engine.runFrame();
    if (cue->dataSent) struck = true;
    keep();
    // the shot is studied, not judged: stop at rest, before the rules take the table
    if (struck && rack && rack->allBallsAtRest()) {
      rested = true;
      cue->dataSent = false;
      cue->ballsInMovement = false;
      break;
    }
  }
  ShotLog::setRecorder({});

  out["simulatedSeconds"] = std::round((engine.time().time - start) * 1000) / 1000;
  out["finished"] = rested;
  rt::Json balls = rt::Json::array();
  for (int k = 0; k < 16; ++k) {
    if (!placed[static_cast<std::size_t>(k)]) continue;
    rt::GameObject* ball = gm.balls[static_cast<std::size_t>(k)];
    rt::Vec3 p = atRest[static_cast<std::size_t>(k)];
    auto* lock = ball->getComponent<LockZPosition>();
    bool potted = pocketOf[static_cast<std::size_t>(k)] != 0 || (lock && !lock->ballActive);
    auto round4 = [](float v) { return std::round(static_cast<double>(v) * 10000) / 10000; };
    rt::Json b{{"number", k}, {"x", round4(p.x)}, {"y", round4(p.y)}, {"potted", potted}};
    b["pocket"] = pocketOf[static_cast<std::size_t>(k)] ? rt::Json(pocketOf[static_cast<std::size_t>(k)]) : rt::Json();
    balls.push_back(b);
  }
  out["balls"] = balls;
  rt::Json list = rt::Json::array();
  for (const ShotEvent& e : events) {
    rt::Json j{{"t", std::round((e.time - start) * 1000) / 1000}, {"type", ShotLog::kindName(e.kind)}, {"ball", e.ball}};
    if (e.kind == ShotEvent::Kind::FirstContact) j["other"] = e.other;
    if (e.kind == ShotEvent::Kind::Pot) j["pocket"] = e.pocket;
    list.push_back(j);
  }
  out["events"] = list;
  return out;
}
