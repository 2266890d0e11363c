// Making tweens and working them through their handles.
#include "runtime/tween/tween.h"

#include <algorithm>

#include "runtime/log.h"
#include "tween_channels.h"

namespace rt {

namespace {

// Goes through Tweens::of(), which adds the module to the current engine on first use, so the
// first tween needs no setup beyond an engine.
Tweens::Impl& impl() { return Tweens::of(Engine::current()).impl(); }

// Asks live() so that using a handle never adds the module. Gives null for id 0, without a module,
// or once the node is swept; a dead node is still found until then.
TweenNode* nodeOf(std::uint64_t id) {
  if (id == 0) return nullptr;
  Tweens* t = Tweens::live();
  return t ? t->impl().find(id) : nullptr;
}

// Ended nodes stay in the table until the next sweep; hiding them here makes settings and control
// calls on an ended tween do nothing.
TweenNode* liveNode(std::uint64_t id) {
  TweenNode* n = nodeOf(id);
  return n && !n->dead ? n : nullptr;
}

// The test is also false for NaN, so NaN and negative times both become 0.
float seconds(float s) { return s > 0 ? s : 0; }

}  // namespace

// the factories below reach the node through a Tween made here
class TweenFactory {
 public:
  static Tween make(std::unique_ptr<TweenChannel> channel, float duration, Transform* watched) {
    Tweens::Impl& im = impl();
    TweenNode& n = im.create(TweenNode::Kind::Property);
    n.channel = std::move(channel);
    n.duration = seconds(duration);
    // The key has to be the game object, because forget() in the transform and rotation channels
    // compares against that address.
    if (watched) im.watch(n, &watched->gameObject(), false);
    return id(n);
  }
  static Tween id(const TweenNode& n);
};

struct TweenAccess : Tween {
  static Tween of(std::uint64_t id) {
    TweenAccess a;
    a.id_ = id;
    return a;
  }
};

Tween TweenFactory::id(const TweenNode& n) { return TweenAccess::of(n.id); }

// ---------------------------------------------------------------- making tweens

namespace {

Tween transformTween(Transform& t, TransformChannel::Property p, Vec3 to, float s, unsigned axes = kAllAxes) {
  return TweenFactory::make(std::make_unique<TransformChannel>(t, p, to, axes), s, &t);
}

std::vector<ColorChannel::Target> colorTargetsOf(GameObject& object, bool includeChildren) {
  std::vector<ColorChannel::Target> out;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    for (auto& c : o.components()) {
      // The key is the Component pointer, since componentDestroyed() passes that one; the
      // ColorTarget base may sit at another address.
      if (auto* target = dynamic_cast<ColorTarget*>(c.get())) out.push_back({target, c.get(), &o});
    }
    if (!includeChildren) return;
    for (Transform* child : o.transform().children()) collect(child->gameObject());
  };
  collect(object);
  return out;
}

Tween colorTween(std::vector<ColorChannel::Target> targets, bool alphaOnly, Color to, float s) {
  Tweens::Impl& im = impl();
  TweenNode& n = im.create(TweenNode::Kind::Property);
  n.duration = seconds(s);
  // The keys must be read before the list is moved into the channel below; watch() skips a null
  // key.
  for (const auto& t : targets) im.watch(n, t.key, false);
  n.channel = std::make_unique<ColorChannel>(std::move(targets), alphaOnly, to);
  return TweenFactory::id(n);
}

// A target that is not a Component gets a null key and owner. Its end is then not noticed and
// killTweensOf() cannot match it, so it has to outlive the tween.
ColorChannel::Target single(ColorTarget& target) {
  auto* c = dynamic_cast<Component*>(&target);
  return {&target, c, c ? &c->gameObject() : nullptr};
}

}  // namespace

Tween Tween::move(Transform& t, Vec3 to, float s) { return transformTween(t, TransformChannel::Property::Position, to, s); }
Tween Tween::moveLocal(Transform& t, Vec3 to, float s) {
  return transformTween(t, TransformChannel::Property::LocalPosition, to, s);
}
// The axis mask makes the channel keep the current y and z at each write, so a moveX and a moveY
// can run on one transform together.
Tween Tween::moveX(Transform& t, float x, float s) {
  return transformTween(t, TransformChannel::Property::Position, {x, 0, 0}, s, kAxisX);
}
Tween Tween::moveY(Transform& t, float y, float s) {
  return transformTween(t, TransformChannel::Property::Position, {0, y, 0}, s, kAxisY);
}
Tween Tween::moveLocalX(Transform& t, float x, float s) {
  return transformTween(t, TransformChannel::Property::LocalPosition, {x, 0, 0}, s, kAxisX);
}
Tween Tween::moveLocalY(Transform& t, float y, float s) {
  return transformTween(t, TransformChannel::Property::LocalPosition, {0, y, 0}, s, kAxisY);
}
Tween Tween::scale(Transform& t, Vec3 to, float s) { return transformTween(t, TransformChannel::Property::Scale, to, s); }
Tween Tween::scale(Transform& t, float uniform, float s) { return scale(t, Vec3{uniform, uniform, uniform}, s); }
// Blends the three angles as plain numbers: from 0 to 350 it passes 175 halfway, where the Quat
// overload would take the short arc.
Tween Tween::rotate(Transform& t, Vec3 euler, float s) {
  return transformTween(t, TransformChannel::Property::Euler, euler, s);
}
Tween Tween::rotateLocal(Transform& t, Vec3 euler, float s) {
  return transformTween(t, TransformChannel::Property::LocalEuler, euler, s);
}
Tween Tween::rotate(Transform& t, Quat to, float s) {
  return TweenFactory::make(std::make_unique<RotationChannel>(t, true, to), s, &t);
}
Tween Tween::rotateLocal(Transform& t, Quat to, float s) {
  return TweenFactory::make(std::make_unique<RotationChannel>(t, false, to), s, &t);
}

Tween Tween::fade(ColorTarget& target, float alpha, float s) {
  return colorTween({single(target)}, true, {0, 0, 0, alpha}, s);
}
Tween Tween::fade(GameObject& target, float alpha, float s, bool includeChildren) {
  return colorTween(colorTargetsOf(target, includeChildren), true, {0, 0, 0, alpha}, s);
}
Tween Tween::color(ColorTarget& target, Color to, float s) { return colorTween({single(target)}, false, to, s); }
Tween Tween::color(GameObject& target, Color to, float s, bool includeChildren) {
  return colorTween(colorTargetsOf(target, includeChildren), false, to, s);
}

// Nothing is watched here, so whatever the setter captures must live until the tween ends, or be
// tied to it with link().
Tween Tween::value(double from, double to, float s, std::function<void(double)> setter) {
  return TweenFactory::make(std::make_unique<ValueChannel>(from, to, std::move(setter)), s, nullptr);
}

// A node without a channel sets no value; it only takes up time and fires its calls.
Tween Tween::delay(float s) {
  TweenNode& n = impl().create(TweenNode::Kind::Property);
  n.duration = seconds(s);
  return TweenFactory::id(n);
}

// Starts with duration 0 and grows as place() adds parts, which has to happen before its first run
// past its delay.
Sequence Tween::sequence() {
  TweenNode& n = impl().create(TweenNode::Kind::Sequence);
  return Sequence(n.id);
}

// ---------------------------------------------------------------- settings

Tween& Tween::setEase(Ease ease) {
  if (TweenNode* n = liveNode(id_)) n->ease = ease;
  return *this;
}

Tween& Tween::setDelay(float s) {
  if (TweenNode* n = liveNode(id_)) {
    if (n->parent) {
      // the sequence has laid out its time line already
      log::warn("tween: the delay of a tween already in a sequence cannot change");
    } else {
      n->delay = seconds(s);
    }
  }
  return *this;
}

Tween& Tween::setLoops(int count, LoopType type) {
  if (TweenNode* n = liveNode(id_)) {
    if (n->parent) {
      log::warn("tween: the loops of a tween already in a sequence cannot change");
      return *this;
    }
    // Any negative count means endless and 0 becomes 1. The count is of passes, not repeats: delay
    // 0.5, duration 2 and 3 loops last 6.5 seconds in all.
    n->loops = count < 0 ? -1 : std::max(1, count);
    n->loopType = type;
  }
  return *this;
}

Tween& Tween::setUnscaled(bool unscaled) {
  // Counts on top-level nodes only: tick() picks the clock there, and a part takes its time from
  // its sequence.
  if (TweenNode* n = liveNode(id_)) n->unscaled = unscaled;
  return *this;
}

Tween& Tween::setRelative(bool relative) {
  // begin() turns the offset into an end value once, at the start, so a later change would have no
  // effect.
  if (TweenNode* n = liveNode(id_); n && n->channel && !n->started) n->channel->relative = relative;
  return *this;
}

namespace {
template <class V>
void setFrom(std::uint64_t id, V v) {
  // The type of V picks the channel's overload, and the base class refuses the kinds a channel
  // does not override. Transform, rotation and colour channels write the value at once, so the
  // target shows it even during a delay.
  TweenNode* n = liveNode(id);
  if (!n) return;
  if (!n->channel || !n->channel->setFrom(v)) log::error("tween: this tween takes no start value of that kind");
}
}  // namespace

Tween& Tween::from(Vec3 v) {
  setFrom(id_, v);
  return *this;
}
Tween& Tween::from(float v) {
  setFrom(id_, v);
  return *this;
}
Tween& Tween::from(Color v) {
  setFrom(id_, v);
  return *this;
}
Tween& Tween::from(Quat v) {
  setFrom(id_, v);
  return *this;
}

Tween& Tween::link(GameObject& object) {
  if (TweenNode* n = liveNode(id_)) impl().watch(*n, &object, true);
  return *this;
}

Tween& Tween::link(Component& component) {
  if (TweenNode* n = liveNode(id_)) impl().watch(*n, &component, true);
  return *this;
}

Tween& Tween::onStart(std::function<void()> call) {
  if (TweenNode* n = liveNode(id_)) n->onStart = std::move(call);
  return *this;
}

Tween& Tween::onUpdate(std::function<void()> call) {
  if (TweenNode* n = liveNode(id_)) n->onUpdate = std::move(call);
  return *this;
}

Tween& Tween::onComplete(std::function<void()> call) {
  // A top-level tween calls this once, from finish(); a part of a sequence calls it each time a
  // forward pass reaches its end. A quiet kill drops it uncalled.
  if (TweenNode* n = liveNode(id_)) n->onComplete = std::move(call);
  return *this;
}

// ---------------------------------------------------------------- control

void Tween::kill(bool complete) {
  TweenNode* n = liveNode(id_);
  if (!n) return;
  // A part cannot complete by itself, so kill(true) on one just kills it and its sequence plays on
  // without it.
  if (complete && !n->parent) {
    Tweens::live()->impl().completeNode(*n);
  } else {
    Tweens::live()->impl().killQuietly(*n);
  }
}

void Tween::complete() {
  if (TweenNode* n = liveNode(id_)) Tweens::live()->impl().completeNode(*n);
}

void Tween::pause() {
  if (TweenNode* n = liveNode(id_)) n->paused = true;
}

void Tween::play() {
  if (TweenNode* n = liveNode(id_)) n->paused = false;
}

bool Tween::isActive() const { return liveNode(id_) != nullptr; }

bool Tween::isPlaying() const {
  TweenNode* n = liveNode(id_);
  if (!n) return false;
  // A part stands still when a sequence above it is paused, so the whole chain of parents is
  // checked.
  for (TweenNode* p = n; p; p = p->parent) {
    if (p->paused) return false;
  }
  return !n->inert;
}

float Tween::duration() const {
  TweenNode* n = nodeOf(id_);
  return n ? n->duration : 0;
}

float Tween::elapsed() const {
  // Only top-level nodes have their time advanced, so a part of a sequence reports 0. An ended
  // tween still answers until it is swept.
  TweenNode* n = nodeOf(id_);
  return n ? static_cast<float>(n->elapsed) : 0;
}

WaitWhile Tween::wait() const {
  std::uint64_t id = id_;
  // Holds the id and looks it up at each check, so neither the handle nor the node has to outlive
  // the wait.
  return WaitWhile{[id] { return liveNode(id) != nullptr; }};
}

// ---------------------------------------------------------------- sequences

namespace {

// Takes a fresh top-level tween into the sequence at the given time.
void place(std::uint64_t seqId, Tween tween, double at, bool fromEnd, bool atLast) {
  TweenNode* seq = liveNode(seqId);
  if (!seq) return;
  TweenNode* child = liveNode(tween.id());
  if (!child) {
    log::warn("tween: a sequence was given a tween that has already ended");
    return;
  }
  // Start times are fixed once a sequence runs. The elapsed test also turns away a part already
  // waiting out its delay, while a sequence still in its own delay can take more parts.
  if (child == seq || child->parent || child->started || child->elapsed > 0 || seq->started) {
    log::error("tween: only a tween that has not started can go into a sequence that has not started");
    return;
  }
  // With B inside A, adding A to B finds A among B's parents. Such a ring would make markDead()
  // and erase() recurse without end.
  for (TweenNode* p = seq->parent; p; p = p->parent) {
    if (p == child) {
      log::error("tween: a sequence cannot go inside itself");
      return;
    }
  }
  if (child->loops < 0) {
    log::warn("tween: endless loops inside a sequence run once");
    child->loops = 1;
  }
  double length = seq->duration;
  // Appending a 1 second tween to an empty sequence puts it at 0; joining a 2 second one also
  // gives 0 and the length becomes 2, so the next append starts at 2.
  if (fromEnd) at = length;
  if (atLast) at = seq->lastInsertAt;
  at = std::max(0.0, at);
  seq->lastInsertAt = at;
  child->parent = seq;
  child->paused = false;
  Tweens::live()->impl().needsSweep = true;  // it leaves the top-level list
  // keep the items in starting order, so a later part wins over an earlier one
  auto pos = std::upper_bound(seq->items.begin(), seq->items.end(), at,
                              [](double t, const TweenNode::Item& i) { return t < i.at; });
  // upper_bound goes past equal times, so parts with the same start keep the order they were added
  // in.
  seq->items.insert(pos, TweenNode::Item{at, child});
  // A part can end before the current end: at 1, with delay 0.5 and two loops of 1 second, it ends
  // at 3.5 and a length of 5 stays 5.
  seq->duration = static_cast<float>(std::max<double>(seq->duration, at + child->totalLength()));
}

}  // namespace

Sequence& Sequence::append(Tween tween) {
  place(id_, tween, 0, true, false);
  return *this;
}

Sequence& Sequence::join(Tween tween) {
  place(id_, tween, 0, false, true);
  return *this;
}

Sequence& Sequence::insert(float at, Tween tween) {
  place(id_, tween, at, false, false);
  return *this;
}

Sequence& Sequence::appendInterval(float s) {
  // Checked before the delay is made, as one made for an ended sequence would be left running by
  // itself at the top level.
  if (!liveNode(id_)) return *this;
  return append(Tween::delay(s));
}

Sequence& Sequence::appendCallback(std::function<void()> call) {
  if (!liveNode(id_)) return *this;
  // A callback node has no length, so the end stays put and the next append starts at the same
  // moment; a join after it also starts there.
  TweenNode& n = impl().create(TweenNode::Kind::Callback);
  n.callback = std::move(call);
  place(id_, TweenFactory::id(n), 0, true, false);
  return *this;
}

Sequence& Sequence::insertCallback(float at, std::function<void()> call) {
  if (!liveNode(id_)) return *this;
  TweenNode& n = impl().create(TweenNode::Kind::Callback);
  n.callback = std::move(call);
  // A time past the end makes the sequence longer, up to the moment of the call.
  place(id_, TweenFactory::id(n), at, false, false);
  return *this;
}

}  // namespace rt
