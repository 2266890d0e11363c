#include "match/shot_request.h"

#include <cmath>
#include <set>

namespace {

constexpr float kClothMinX = -5.355f, kClothMaxX = 5.393f, kClothMinY = -3.288f, kClothMaxY = 1.995f;
constexpr float kSpinLimit = 0.0825f;
constexpr float kBallRadius = 0.19f;
// balls closer than this overlap (touching ones are fine)
constexpr float kOverlap = 1e-3f;

bool number(const rt::Json& j) { return j.is_number(); }

}  // namespace

ShotRequestParse parseShotRequest(const rt::Json& doc) {
  ShotRequestParse out;
  auto fail = [&](std::string e) {
    out.error = std::move(e);
    return out;
  };
  if (!doc.is_object()) return fail("the file must hold a JSON object with \"balls\" and \"strike\"");
  for (auto& [key, value] : doc.items()) {
    if (key != "balls" && key != "strike" && key != "break" && key != "comment") {
      return fail("unknown field '" + key + "'");
    }
  }
  if (!doc.contains("balls") || !doc["balls"].is_array()) return fail("'balls' must be an array");
  ShotRequest r;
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
    for (std::size_t j = 0; j < r.balls.size(); ++j) {
      if (std::hypot(x - r.balls[j].x, y - r.balls[j].y) < 2 * kBallRadius - kOverlap) {
        return fail(where + " overlaps balls[" + std::to_string(j) + "]");
      }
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
  if (doc.contains("break")) {
    if (!doc["break"].is_boolean()) return fail("'break' must be true or false");
    r.breakShot = doc["break"].get<bool>();
  }
  out.request = std::move(r);
  return out;
}

TableState tableStateOf(const ShotRequest& request) {
  TableState state;
  for (const auto& b : request.balls) state.balls.push_back({b.number, {b.x, b.y}, {}});
  state.breakShot = request.breakShot;
  return state;
}

rt::Vec3 aimDirectionOf(const ShotRequest& request) {
  if (request.directionDegrees) {
    float a = *request.directionDegrees * rt::kDeg2Rad;
    return {std::cos(a), std::sin(a), 0};
  }
  rt::Vec2 from;
  for (const auto& b : request.balls) {
    if (b.number == 0) from = {b.x, b.y};
  }
  rt::Vec3 d{request.target->x - from.x, request.target->y - from.y, 0};
  return d.sqrMagnitude() > 0 ? d.normalized() : rt::Vec3{1, 0, 0};
}

ShotOutcome simulateRequest(const ShotTable& table, const ShotRequest& request, int cuePower, double maxSeconds,
                            ShotMotion* motion) {
  TableState state = tableStateOf(request);
  Strike strike = aimedStrike(table, state, aimDirectionOf(request), request.power, cuePower, request.spin,
                              [](int ball) { return ball != 8; });
  SimulationOptions options;
  options.maxSeconds = maxSeconds;
  options.motion = motion;
  return simulateShot(table, state, strike, options);
}

rt::Json outcomeJson(const ShotOutcome& outcome) {
  auto round4 = [](float v) { return std::round(static_cast<double>(v) * 10000) / 10000; };
  auto millis = [](double t) { return std::round(t * 1000) / 1000; };
  rt::Json out;
  out["simulatedSeconds"] = millis(outcome.seconds);
  out["finished"] = outcome.finished;
  rt::Json balls = rt::Json::array();
  for (const BallOutcome& b : outcome.balls) {
    rt::Json j{{"number", b.number}, {"x", round4(b.position.x)}, {"y", round4(b.position.y)}, {"potted", b.potted}};
    j["pocket"] = b.pocket ? rt::Json(b.pocket) : rt::Json();
    balls.push_back(j);
  }
  out["balls"] = balls;
  rt::Json events = rt::Json::array();
  for (const ShotEvent& e : outcome.events) {
    rt::Json j{{"t", millis(e.time)}, {"type", ShotLog::kindName(e.kind)}, {"ball", e.ball}};
    if (e.kind == ShotEvent::Kind::FirstContact) j["other"] = e.other;
    if (e.kind == ShotEvent::Kind::Pot) j["pocket"] = e.pocket;
    events.push_back(j);
  }
  out["events"] = events;
  return out;
}

