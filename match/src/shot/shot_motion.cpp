#include "match/shot_motion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kFormat = "pool-shot-trace";
constexpr int kVersion = 1;

// The shorter way round between two orientations, a fraction s of the way.
rt::Quat between(rt::Quat a, rt::Quat b, float s) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa = 1 - s, wb = s;
  if (d < 0.9995f) {
    float theta = std::acos(std::min(d, 1.0f));
    float sinTheta = std::sin(theta);
    wa = std::sin((1 - s) * theta) / sinTheta;
    wb = std::sin(s * theta) / sinTheta;
  }
  rt::Quat q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  return q.normalized();
}

}  // namespace

bool BallSnapshot::fromMessage(const std::vector<rt::Vec3>& message, BallSnapshot& out) {
  if (message.size() != kVectors) return false;
  std::copy(message.begin(), message.end(), out.vectors.begin());
  return true;
}

ShotMotion::Pose ShotMotion::at(double t) const {
  Pose pose;
  if (frames.empty()) return pose;
  auto later = std::upper_bound(frames.begin(), frames.end(), t, [](double x, const Frame& f) { return x < f.time; });
  if (later == frames.begin() || later == frames.end()) {
    const Frame& f = later == frames.begin() ? frames.front() : frames.back();
    for (std::size_t k = 0; k < BallSnapshot::kBalls; ++k) {
      pose.position[k] = f.balls.position(k);
      pose.rotation[k] = f.rotations[k];
    }
    pose.onTable = f.onTable;
    return pose;
  }
  const Frame& b = *later;
  const Frame& a = *(later - 1);
  double span = b.time - a.time;
  float s = span > 0 ? static_cast<float>((t - a.time) / span) : 1.0f;
  float h = static_cast<float>(span);
  // cubic Hermite weights
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  for (std::size_t k = 0; k < BallSnapshot::kBalls; ++k) {
    bool onBoth = a.isOnTable(k) && b.isOnTable(k);
    if (onBoth) {
      pose.position[k] = a.balls.position(k) * h00 + a.balls.velocity(k) * (h10 * h) + b.balls.position(k) * h01 +
                         b.balls.velocity(k) * (h11 * h);
      pose.rotation[k] = between(a.rotations[k], b.rotations[k], s);
    } else {
      pose.position[k] = a.balls.position(k);
      pose.rotation[k] = a.rotations[k];
    }
  }
  // a ball is shown until the frame in which it has gone
  pose.onTable = a.onTable;
  return pose;
}

rt::Json shotMotionJson(const ShotMotion& motion, float ballRadius) {
  rt::Json frames = rt::Json::array();
  for (const ShotMotion::Frame& f : motion.frames) {
    rt::Json onTable = rt::Json::array();
    rt::Json balls = rt::Json::array();
    rt::Json rotations = rt::Json::array();
    for (std::size_t k = 0; k < BallSnapshot::kBalls; ++k) {
      if (f.isOnTable(k)) onTable.push_back(k);
      rt::Vec3 p = f.balls.position(k), v = f.balls.velocity(k), w = f.balls.angularVelocity(k);
      balls.push_back(rt::Json::array({p.x, p.y, p.z, v.x, v.y, v.z, w.x, w.y, w.z}));
      const rt::Quat& q = f.rotations[k];
      rotations.push_back(rt::Json::array({q.x, q.y, q.z, q.w}));
    }
    frames.push_back({{"t", f.time}, {"onTable", onTable}, {"balls", balls}, {"rotations", rotations}});
  }
  return {{"format", kFormat}, {"version", kVersion}, {"ballRadius", ballRadius}, {"frames", frames}};
}

ShotMotionRead shotMotionFromJson(const rt::Json& doc) {
  ShotMotionRead out;
  auto fail = [&](std::string e) {
    out.error = std::move(e);
    return out;
  };
  if (!doc.is_object() || doc.value("format", "") != kFormat) return fail("not a shot trace (format must be \"pool-shot-trace\")");
  if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != kVersion) {
    return fail("version must be 1");
  }
  if (!doc.contains("frames") || !doc["frames"].is_array()) return fail("'frames' must be an array");
  ShotMotion motion;
  double last = -1;
  for (std::size_t i = 0; i < doc["frames"].size(); ++i) {
    const rt::Json& f = doc["frames"][i];
    std::string where = "frames[" + std::to_string(i) + "]";
    if (!f.is_object()) return fail(where + " must be an object");
    ShotMotion::Frame frame;
    if (!f.contains("t") || !f["t"].is_number()) return fail(where + ".t must be a number");
    frame.time = f["t"].get<double>();
    if (frame.time < last) return fail(where + ".t goes back in time");
    last = frame.time;
    if (!f.contains("onTable") || !f["onTable"].is_array()) return fail(where + ".onTable must be an array");
    for (const rt::Json& n : f["onTable"]) {
      if (!n.is_number_integer() || n.get<int>() < 0 || n.get<int>() > 15) return fail(where + ".onTable holds ball numbers 0-15");
      frame.onTable = static_cast<std::uint16_t>(frame.onTable | (1u << n.get<int>()));
    }
    if (!f.contains("balls") || !f["balls"].is_array() || f["balls"].size() != BallSnapshot::kBalls) {
      return fail(where + ".balls must hold 16 balls");
    }
    for (std::size_t k = 0; k < BallSnapshot::kBalls; ++k) {
      float v[9];
      if (!rt::detail::readFloats(f["balls"][k], v, 9)) return fail(where + ".balls[" + std::to_string(k) + "] must be 9 numbers");
      frame.balls.set(k, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]});
    }
    if (f.contains("rotations")) {
      if (!f["rotations"].is_array() || f["rotations"].size() != BallSnapshot::kBalls) {
        return fail(where + ".rotations must hold 16 orientations");
      }
      for (std::size_t k = 0; k < BallSnapshot::kBalls; ++k) {
        float q[4];
        if (!rt::detail::readFloats(f["rotations"][k], q, 4)) return fail(where + ".rotations[" + std::to_string(k) + "] must be 4 numbers");
        frame.rotations[k] = {q[0], q[1], q[2], q[3]};
      }
    }
    motion.frames.push_back(frame);
  }
  out.motion = std::move(motion);
  return out;
}
