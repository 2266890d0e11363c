#include "runtime/tween/animator.h"

#include <algorithm>

#include "runtime/color_target.h"
#include "runtime/engine.h"
#include "runtime/log.h"

namespace rt {

namespace {

float mix(float a, float b, float e) { return e == 1 ? b : e == 0 ? a : a + (b - a) * e; }

// The track's value at time t: straight (or eased) between the keys around t.
AnimatorKey sample(const AnimatorTrack& track, float t) {
  const auto& keys = track.keys;
  if (t <= keys.front().time) return keys.front();
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const AnimatorKey& a = keys[i - 1];
    const AnimatorKey& b = keys[i];
    if (t > b.time) continue;
    float span = b.time - a.time;
    float e = span > 0 ? evaluate(b.ease, (t - a.time) / span) : 1;
    AnimatorKey out;
    out.time = t;
    out.value = {mix(a.value.x, b.value.x, e), mix(a.value.y, b.value.y, e), mix(a.value.z, b.value.z, e)};
    out.color = {mix(a.color.r, b.color.r, e), mix(a.color.g, b.color.g, e), mix(a.color.b, b.color.b, e),
                 mix(a.color.a, b.color.a, e)};
    return out;
  }
  return keys.back();
}

std::vector<std::pair<ColorTarget*, Component*>> colorTargets(GameObject& object, bool children) {
  std::vector<std::pair<ColorTarget*, Component*>> out;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    for (auto& c : o.components()) {
      if (auto* t = dynamic_cast<ColorTarget*>(c.get())) out.emplace_back(t, c.get());
    }
    if (children) {
      for (Transform* child : o.transform().children()) collect(child->gameObject());
    }
  };
  collect(object);
  return out;
}

Tween makeStep(const AnimatorStep& s, Transform& t) {
  using K = AnimatorStep::Kind;
  Tween tw;
  switch (s.kind) {
    case K::Move: tw = Tween::move(t, s.to, s.duration); break;
    case K::MoveLocal: tw = Tween::moveLocal(t, s.to, s.duration); break;
    case K::Scale: tw = Tween::scale(t, s.to, s.duration); break;
    case K::Rotate: tw = Tween::rotate(t, s.to, s.duration); break;
    case K::RotateLocal: tw = Tween::rotateLocal(t, s.to, s.duration); break;
    case K::Fade: tw = Tween::fade(t.gameObject(), s.toAlpha, s.duration, s.children); break;
    case K::Color: tw = Tween::color(t.gameObject(), s.toColor, s.duration, s.children); break;
    case K::Wait: return Tween::delay(s.duration + s.delay);
  }
  tw.setEase(s.ease).setDelay(s.delay).setRelative(s.relative);
  if (s.hasFrom) {
    if (s.kind == K::Fade) {
      tw.from(s.fromAlpha);
    } else if (s.kind == K::Color) {
      tw.from(s.fromColor);
    } else {
      tw.from(s.from);
    }
  }
  return tw;
}

// Sets the track's value at time t on its target.
void applyTrack(const AnimatorTrack& track, Transform& t,
                const std::vector<std::pair<ColorTarget*, Component*>>& colours, float time) {
  AnimatorKey k = sample(track, time);
  switch (track.property) {
    case AnimatorTrack::Property::Position: t.setLocalPosition(k.value); break;
    case AnimatorTrack::Property::Scale: t.setLocalScale(k.value); break;
    case AnimatorTrack::Property::Rotation: t.setLocalEulerAngles(k.value); break;
    case AnimatorTrack::Property::Alpha:
      for (auto& [target, c] : colours) target->setAlpha(k.value.x);
      break;
    case AnimatorTrack::Property::Color:
      for (auto& [target, c] : colours) target->setColor(k.color);
      break;
  }
}

}  // namespace

const AnimatorState* Animator::findState(std::string_view name) const {
  for (const AnimatorState& s : states) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

bool Animator::isPlaying() const { return holding_ || running_.isActive(); }

void Animator::play(std::string_view name, bool restart) {
  if (!restart && !current_.empty() && current_ == name) return;
  const AnimatorState* state = findState(name);
  if (!state) {
    log::error("animator on '{}': no state named '{}'", gameObject().path(), name);
    return;
  }
  if (!isActiveAndEnabled()) {
    current_ = state->name;
    startWhenEnabled_ = true;
    return;
  }
  begin(*state);
}

void Animator::stop() {
  ++generation_;
  running_.kill();
  running_ = {};
  holding_ = false;
}

Transform* Animator::resolve(const std::string& target, const std::string& state) {
  if (target.empty()) return &transform();
  Transform* t = transform().find(target);
  if (!t) log::error("animator on '{}', state '{}': no child '{}'", gameObject().path(), state, target);
  return t;
}

void Animator::begin(const AnimatorState& state) {
  stop();
  current_ = state.name;
  startWhenEnabled_ = false;
  std::uint64_t generation = ++generation_;

  bool empty = state.tweens.empty() && state.keyframes.empty() && state.events.empty();
  if (empty && state.loop) {
    holding_ = true;  // nothing to run, and it never ends
    return;
  }

  Sequence seq = Tween::sequence();
  for (const AnimatorStep& step : state.tweens) {
    Transform* t = resolve(step.target, state.name);
    if (!t) continue;
    Tween tw = makeStep(step, *t);
    switch (step.placement) {
      case AnimatorStep::Placement::Append: seq.append(tw); break;
      case AnimatorStep::Placement::Join: seq.join(tw); break;
      case AnimatorStep::Placement::At: seq.insert(step.at, tw); break;
    }
  }
  for (std::size_t i = 0; i < state.keyframes.size(); ++i) {
    const AnimatorTrack& track = state.keyframes[i];
    Transform* t = resolve(track.target, state.name);
    if (!t) continue;
    bool colour = track.property == AnimatorTrack::Property::Alpha || track.property == AnimatorTrack::Property::Color;
    auto colours = colour ? colorTargets(t->gameObject(), track.children)
                          : std::vector<std::pair<ColorTarget*, Component*>>{};
    // the first key holds from the moment the state is asked for
    applyTrack(track, *t, colours, 0);
    float length = track.keys.back().time;
    Tween tw = Tween::value(0, length, length, [track, t, colours](double time) {
      applyTrack(track, *t, colours, static_cast<float>(time));
    });
    tw.setEase(Ease::Linear).link(t->gameObject());
    for (auto& [target, c] : colours) tw.link(*c);
    seq.insert(0, tw);
  }
  for (const AnimatorEvent& ev : state.events) {
    std::string method = ev.method;
    std::string name = state.name;
    seq.insertCallback(ev.time, [this, method, name] { call(method, name); });
  }
  seq.setLoops(state.loop ? -1 : 1).setUnscaled(unscaledTime).link(*this);
  seq.onComplete([this, generation] { stateEnded(generation); });
  running_ = seq;
}

void Animator::stateEnded(std::uint64_t generation) {
  if (generation != generation_) return;
  running_ = {};
  const AnimatorState* state = findState(current_);
  if (!state) return;
  // the method below may edit the state list; keep what is needed after it
  std::string next = state->next;
  std::string name = state->name;
  if (!state->onEnd.empty()) call(state->onEnd, name);
  // the method may have played another state or switched the animator off
  if (generation != generation_ || next.empty()) return;
  play(next, true);
}

void Animator::call(const std::string& method, const std::string& state) {
  ComponentRegistry& registry = gameObject().engine().registry();
  std::vector<std::pair<Component*, const ComponentType::Method*>> targets;
  for (auto& c : gameObject().components()) {
    if (const auto* m = registry.findMethod(*c, method)) targets.emplace_back(c.get(), m);
  }
  if (targets.empty()) {
    log::warn("animator on '{}', state '{}': no component of the object has a method '{}'", gameObject().path(),
              state, method);
    return;
  }
  for (auto& [component, m] : targets) (*m)(*component);
}

void Animator::onEnable() {
  if (startWhenEnabled_) {
    if (const AnimatorState* s = findState(current_)) begin(*s);
    return;
  }
  if (!defaultState.empty() && !running_.isActive() && !holding_) {
    if (const AnimatorState* s = findState(defaultState)) {
      begin(*s);
    } else {
      log::error("animator on '{}': default state '{}' is not one of its states", gameObject().path(), defaultState);
    }
  }
}

void Animator::onDisable() {
  // like a fresh start: enabling again plays the default state
  stop();
  current_.clear();
}

void Animator::onDestroy() { stop(); }

void registerTweenComponents(ComponentRegistry& registry) {
  registry.add<Animator>("Animator")
      .field("states", &Animator::states)
      .field("defaultState", &Animator::defaultState)
      .field("unscaledTime", &Animator::unscaledTime);
}

}  // namespace rt
