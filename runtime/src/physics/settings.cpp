// The physics settings document: every value checked, every error naming
// the document and the field.
#include <fstream>

#include <fmt/format.h>

#include "runtime/physics/physics.h"

namespace rt {

namespace {

struct Reader {
  std::string document;
  std::string error;

  bool fail(const std::string& field, const std::string& what) {
    if (error.empty()) error = document + ": " + field + ": " + what;
    return false;
  }
  bool number(const Json& parent, const char* key, const std::string& field, float& out, float lo, float hi,
              bool loOpen = false) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_number()) return fail(field, "expected a number, got " + it->dump());
    float v = it->get<float>();
    if ((loOpen ? !(v > lo) : !(v >= lo)) || !(v <= hi)) {
      return fail(field, "expected a number " + std::string(loOpen ? "above " : "from ") + fmt::format("{}", lo) +
                             (hi < 1e30f ? fmt::format(" to {}", hi) : std::string()) + ", got " + it->dump());
    }
    out = v;
    return true;
  }
  bool vec3(const Json& parent, const char* key, const std::string& field, Vec3& out) {
    auto it = parent.find(key);
    if (it == parent.end()) return true;
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number()) {
      return fail(field, "expected an array of 3 numbers, got " + it->dump());
    }
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    return true;
  }
  bool object(const Json& j, const std::string& field, std::initializer_list<const char*> known) {
    if (!j.is_object()) return fail(field, "expected an object, got " + j.dump());
    for (auto& [key, value] : j.items()) {
      bool ok = key == "comment";
      for (const char* k : known) ok = ok || key == k;
      if (!ok) return fail(field.empty() ? key : field + "." + key, "unknown field");
    }
    return true;
  }
};

constexpr float kBig = 3e38f;

int layerIndex(const PhysicsSettings& s, const Json& j) {
  if (j.is_number_integer()) {
    long long i = j.get<long long>();
    return i >= 0 && i < kLayerCount ? static_cast<int>(i) : -1;
  }
  if (j.is_string()) {
    for (int i = 0; i < kLayerCount; ++i) {
      if (s.layerNames[i] == j.get<std::string>() && !s.layerNames[i].empty()) return i;
    }
  }
  return -1;
}

}  // namespace

PhysicsSettingsResult parsePhysicsSettings(const Json& doc, std::string_view documentName) {
  PhysicsSettingsResult result;
  PhysicsSettings& s = result.settings;
  Reader r{std::string(documentName), {}};
  auto done = [&]() {
    result.ok = r.error.empty();
    result.error = r.error;
    return result;
  };
  if (!r.object(doc, "", {"stepRate", "gravity", "contactOffset", "solverIterations", "queriesHitTriggers",
                          "boxMargin", "ball", "cloth", "materials", "layers", "ignoreCollisions"})) {
    return done();
  }
  r.number(doc, "stepRate", "stepRate", s.stepRate, 10, 10000);
  r.vec3(doc, "gravity", "gravity", s.gravity);
  r.number(doc, "contactOffset", "contactOffset", s.contactOffset, 0, 1);
  r.number(doc, "boxMargin", "boxMargin", s.boxMargin, 0, 1);
  if (auto it = doc.find("solverIterations"); it != doc.end()) {
    if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 1000) {
      r.fail("solverIterations", "expected an integer from 1 to 1000, got " + it->dump());
    } else {
      s.solverIterations = it->get<int>();
    }
  }
  if (auto it = doc.find("queriesHitTriggers"); it != doc.end()) {
    if (!it->is_boolean()) r.fail("queriesHitTriggers", "expected true or false, got " + it->dump());
    else s.queriesHitTriggers = it->get<bool>();
  }
  if (auto it = doc.find("ball"); it != doc.end() &&
      r.object(*it, "ball", {"radius", "mass", "maxAngularVelocity", "sleepSpeedSquared", "sleepAngularSpeed"})) {
    r.number(*it, "radius", "ball.radius", s.ball.radius, 0, kBig, true);
    r.number(*it, "mass", "ball.mass", s.ball.mass, 0, kBig, true);
    r.number(*it, "maxAngularVelocity", "ball.maxAngularVelocity", s.ball.maxAngularVelocity, 0, kBig);
    r.number(*it, "sleepSpeedSquared", "ball.sleepSpeedSquared", s.ball.sleepSpeedSquared, 0, kBig);
    r.number(*it, "sleepAngularSpeed", "ball.sleepAngularSpeed", s.ball.sleepAngularSpeed, 0, kBig);
  }
  if (auto it = doc.find("cloth"); it != doc.end() &&
      r.object(*it, "cloth", {"gravity", "slidingFriction", "rollingFriction", "spinFriction", "normal"})) {
    r.number(*it, "gravity", "cloth.gravity", s.cloth.gravity, 0, kBig);
    r.number(*it, "slidingFriction", "cloth.slidingFriction", s.cloth.slidingFriction, 0, 10);
    r.number(*it, "rollingFriction", "cloth.rollingFriction", s.cloth.rollingFriction, 0, 10);
    r.number(*it, "spinFriction", "cloth.spinFriction", s.cloth.spinFriction, 0, 10);
    if (r.vec3(*it, "normal", "cloth.normal", s.cloth.normal)) {
      if (s.cloth.normal.sqrMagnitude() < 1e-6f) r.fail("cloth.normal", "expected a non-zero direction");
      s.cloth.normal = s.cloth.normal.normalized();
    }
  }
  if (auto it = doc.find("materials"); it != doc.end()) {
    if (!it->is_object()) {
      r.fail("materials", "expected an object of named materials, got " + it->dump());
    } else {
      for (auto& [name, value] : it->items()) {
        if (name == "comment") continue;
        PhysicsMaterial m;
        m.name = name;
        std::string e;
        if (!value.is_object()) {
          e = "expected an object, got " + value.dump();
        } else {
          // the same reader documents use for inline materials
          struct NoContext : FieldContext {
            GameObject* findObject(std::string_view) override { return nullptr; }
            bool assetExists(std::string_view) override { return true; }
          } ctx;
          e = FieldCodec<PhysicsMaterial>::read(value, m, ctx);
          m.name = name;
        }
        if (!e.empty()) {
          r.fail("materials." + name, e);
          break;
        }
        s.materials[name] = m;
      }
    }
  }
  if (auto it = doc.find("layers"); it != doc.end()) {
    if (!it->is_object()) {
      r.fail("layers", "expected an object of layer numbers to names, got " + it->dump());
    } else {
      for (auto& [key, value] : it->items()) {
        if (key == "comment") continue;
        int index = -1;
        try {
          std::size_t used = 0;
          index = std::stoi(key, &used);
          if (used != key.size()) index = -1;
        } catch (...) {
          index = -1;
        }
        if (index < 0 || index >= kLayerCount) {
          r.fail("layers." + key, "expected a layer number from 0 to 31");
          break;
        }
        if (!value.is_string()) {
          r.fail("layers." + key, "expected a name, got " + value.dump());
          break;
        }
        s.layerNames[index] = value.get<std::string>();
      }
    }
  }
  if (auto it = doc.find("ignoreCollisions"); it != doc.end()) {
    if (!it->is_array()) {
      r.fail("ignoreCollisions", "expected a list of layer pairs, got " + it->dump());
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& pair = (*it)[i];
        std::string field = "ignoreCollisions[" + std::to_string(i) + "]";
        if (!pair.is_array() || pair.size() != 2) {
          r.fail(field, "expected a pair of layers, got " + pair.dump());
          break;
        }
        int a = layerIndex(s, pair[0]), b = layerIndex(s, pair[1]);
        if (a < 0 || b < 0) {
          r.fail(field, "expected two layer numbers or names from 'layers', got " + pair.dump());
          break;
        }
        s.collides[a] &= ~layerBit(b);
        s.collides[b] &= ~layerBit(a);
      }
    }
  }
  return done();
}

PhysicsSettingsResult loadPhysicsSettings(const std::filesystem::path& file) {
  PhysicsSettingsResult result;
  std::ifstream in(file);
  if (!in) {
    result.error = file.string() + ": cannot be read";
    return result;
  }
  Json doc = Json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    result.error = file.string() + ": not valid JSON";
    return result;
  }
  return parsePhysicsSettings(doc, file.filename().string());
}

}  // namespace rt
