// Animation states as documents write them.
#include <algorithm>
#include <initializer_list>

#include "runtime/tween/animator.h"

namespace rt {

namespace {

struct Reader {
  FieldContext& ctx;
  std::string error;

  bool fail(std::string text) {
    if (error.empty()) error = std::move(text);
    return false;
  }

  // a misspelt key would otherwise be dropped without a word
  bool only(const Json& j, std::initializer_list<std::string_view> keys) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) return fail("unknown key \"" + it.key() + "\"");
    }
    return true;
  }

  template <class T>
  bool get(const Json& j, const char* key, T& out, bool required = false) {
    if (!j.contains(key)) return required ? fail(std::string("\"") + key + "\" is missing") : true;
    std::string e = FieldCodec<T>::read(j[key], out, ctx);
    if (!e.empty()) return fail(std::string("\"") + key + "\": " + e);
    return true;
  }

  bool ease(const Json& j, Ease& out) {
    if (!j.contains("ease")) return true;
    if (!j["ease"].is_string()) return fail("\"ease\": expected a name such as \"outQuad\"");
    auto e = easeFromName(j["ease"].get<std::string>());
    if (!e) return fail("\"ease\": unknown ease '" + j["ease"].get<std::string>() + "'");
    out = *e;
    return true;
  }

  // a vector, or one number for all three axes (uniform scales)
  bool vec(const Json& j, const char* key, Vec3& out, bool allowUniform) {
    if (allowUniform && j.contains(key) && j[key].is_number()) {
      float f = j[key].get<float>();
      out = {f, f, f};
      return true;
    }
    return get(j, key, out, true);
  }

  bool step(const Json& j, AnimatorStep& s) {
    using K = AnimatorStep::Kind;
    if (!j.is_object()) return fail("a tween is an object");
    if (!only(j, {"tween", "target", "to", "from", "duration", "delay", "ease", "relative", "children", "join", "at"})) {
      return false;
    }
    std::string kind;
    if (!get(j, "tween", kind, true)) return false;
    static const std::pair<const char*, K> kinds[] = {
        {"move", K::Move},   {"moveLocal", K::MoveLocal}, {"scale", K::Scale}, {"rotate", K::Rotate},
        {"rotateLocal", K::RotateLocal}, {"fade", K::Fade}, {"color", K::Color}, {"wait", K::Wait}};
    auto it = std::find_if(std::begin(kinds), std::end(kinds), [&](auto& p) { return kind == p.first; });
    if (it == std::end(kinds)) {
      return fail("unknown tween '" + kind + "' (move, moveLocal, scale, rotate, rotateLocal, fade, color, wait)");
    }
    s.kind = it->second;
    if (!get(j, "target", s.target) || !get(j, "duration", s.duration, true) || !get(j, "delay", s.delay) ||
        !get(j, "relative", s.relative) || !get(j, "children", s.children) || !ease(j, s.ease)) {
      return false;
    }
    if (s.duration < 0 || s.delay < 0) return fail("\"duration\" and \"delay\" cannot be negative");
    s.hasFrom = j.contains("from");
    switch (s.kind) {
      case K::Wait: break;
      case K::Fade:
        if (!get(j, "to", s.toAlpha, true)) return false;
        if (s.hasFrom && !get(j, "from", s.fromAlpha)) return false;
        break;
      case K::Color:
        if (!get(j, "to", s.toColor, true)) return false;
        if (s.hasFrom && !get(j, "from", s.fromColor)) return false;
        break;
      default: {
        bool uniform = s.kind == K::Scale;
        if (!vec(j, "to", s.to, uniform)) return false;
        if (s.hasFrom && !vec(j, "from", s.from, uniform)) return false;
      }
    }
    bool join = false;
    if (!get(j, "join", join)) return false;
    if (j.contains("at")) {
      if (join) return fail("a tween is either joined or placed with \"at\"");
      if (!get(j, "at", s.at)) return false;
      if (s.at < 0) return fail("\"at\" cannot be negative");
      s.placement = AnimatorStep::Placement::At;
    } else if (join) {
      s.placement = AnimatorStep::Placement::Join;
    }
    return true;
  }

  bool track(const Json& j, AnimatorTrack& t) {
    using P = AnimatorTrack::Property;
    if (!j.is_object()) return fail("a keyframe track is an object");
    if (!only(j, {"property", "target", "children", "keys"})) return false;
    std::string property;
    if (!get(j, "property", property, true) || !get(j, "target", t.target) || !get(j, "children", t.children)) {
      return false;
    }
    static const std::pair<const char*, P> properties[] = {
        {"position", P::Position}, {"scale", P::Scale}, {"rotation", P::Rotation}, {"alpha", P::Alpha},
        {"color", P::Color}};
    auto it = std::find_if(std::begin(properties), std::end(properties), [&](auto& p) { return property == p.first; });
    if (it == std::end(properties)) {
      return fail("unknown keyframe property '" + property + "' (position, scale, rotation, alpha, color)");
    }
    t.property = it->second;
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
      return fail("\"keys\" must be a non-empty array");
    }
    for (std::size_t i = 0; i < j["keys"].size(); ++i) {
      const Json& k = j["keys"][i];
      AnimatorKey key;
      std::string at = "keys[" + std::to_string(i) + "]: ";
      if (!k.is_object()) return fail(at + "a key is an object");
      bool ok = only(k, {"time", "value", "ease"}) && get(k, "time", key.time, true) && ease(k, key.ease);
      if (ok) {
        if (t.property == P::Alpha) {
          ok = get(k, "value", key.value.x, true);
        } else if (t.property == P::Color) {
          ok = get(k, "value", key.color, true);
        } else {
          ok = vec(k, "value", key.value, t.property == P::Scale);
        }
      }
      if (!ok) {
        error = at + error;
        return false;
      }
      if (key.time < 0 || (!t.keys.empty() && key.time < t.keys.back().time)) {
        return fail(at + "key times must start at 0 or later and never go back");
      }
      t.keys.push_back(key);
    }
    return true;
  }
};

}  // namespace

std::string FieldCodec<AnimatorState>::read(const Json& j, AnimatorState& v, FieldContext& ctx) {
  Reader r{ctx, {}};
  AnimatorState s;
  if (!j.is_object()) return "a state is an object with a \"name\"";
  if (!r.get(j, "name", s.name, true)) return r.error;
  std::string where = "state '" + s.name + "': ";
  if (s.name.empty()) return "a state needs a name";
  if (!r.only(j, {"name", "tweens", "keyframes", "events", "loop", "next", "onEnd"})) return where + r.error;
  if (!r.get(j, "loop", s.loop) || !r.get(j, "next", s.next) || !r.get(j, "onEnd", s.onEnd)) return where + r.error;
  auto list = [&](const char* key, auto each) -> bool {
    if (!j.contains(key)) return true;
    if (!j[key].is_array()) return r.fail(std::string("\"") + key + "\" must be an array");
    for (std::size_t i = 0; i < j[key].size(); ++i) {
      if (!each(j[key][i])) {
        r.error = std::string(key) + "[" + std::to_string(i) + "]: " + r.error;
        return false;
      }
    }
    return true;
  };
  bool ok = list("tweens", [&](const Json& e) { return r.step(e, s.tweens.emplace_back()); }) &&
            list("keyframes", [&](const Json& e) { return r.track(e, s.keyframes.emplace_back()); }) &&
            list("events", [&](const Json& e) {
              AnimatorEvent ev;
              if (!e.is_object()) return r.fail("an event is an object with \"time\" and \"method\"");
              if (!r.only(e, {"time", "method"})) return false;
              if (!r.get(e, "time", ev.time, true) || !r.get(e, "method", ev.method, true)) return false;
              if (ev.time < 0 || ev.method.empty()) return r.fail("an event needs a time of 0 or later and a method");
              s.events.push_back(ev);
              return true;
            });
  if (!ok) return where + r.error;
  v = std::move(s);
  return {};
}

}  // namespace rt
