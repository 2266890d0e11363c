// The tween module: owns every tween node and runs the time line.
#include <algorithm>
#include <climits>
#include <cmath>

#include "runtime/log.h"
#include "tween_impl.h"

namespace rt {

namespace {

// slack for frame times that add up to a hair under a duration
constexpr double kEps = 1e-5;

// The module built last, which live() returns first.
Tweens* gLive = nullptr;
std::uint64_t gNextId = 1;  // never reused, so an old handle never names a new tween

}  // namespace

// ---------------------------------------------------------------- module

Tweens::Tweens() : impl_(std::make_unique<Impl>()) { gLive = this; }

Tweens::~Tweens() {
  // An older module destroyed after a newer one was built must not clear the newer one's entry.
  if (gLive == this) gLive = nullptr;
}

Tweens& Tweens::of(Engine& engine) {
  if (Tweens* t = engine.module<Tweens>()) return *t;
  return static_cast<Tweens&>(engine.addModule(std::make_unique<Tweens>()));
}

// Unlike of(), this adds nothing and gives null without an engine, so handles can be asked at any
// time.
Tweens* Tweens::live() {
  if (gLive) return gLive;
  if (!Engine::exists()) return nullptr;
  return Engine::current().module<Tweens>();
}

std::size_t Tweens::activeCount() const {
  std::size_t n = 0;
  for (TweenNode* r : impl_->roots) {
    // A part just placed in a sequence stays in the list until the sweep, hence the parent test; a
    // sequence counts as one.
    if (!r->dead && !r->parent) ++n;
  }
  return n;
}

int Tweens::killTweensOf(GameObject& object, bool complete) {
  // Ids are gathered first because completing runs callbacks, which can make tweens and so grow
  // the list during a walk.
  std::vector<std::uint64_t> hits;
  std::function<bool(const TweenNode&)> acts = [&](const TweenNode& n) {
    // Looks into sequences too, so one matching part ends the whole sequence. Inert parts are
    // passed over before their channel is asked, as its target may be gone.
    if (n.channel && !n.inert && n.channel->actsOn(object)) return true;
    return std::any_of(n.items.begin(), n.items.end(), [&](const TweenNode::Item& i) { return acts(*i.node); });
  };
  for (TweenNode* r : impl_->roots) {
    if (!r->dead && !r->parent && acts(*r)) hits.push_back(r->id);
  }
  for (std::uint64_t id : hits) {
    if (TweenNode* n = impl_->find(id)) {
      if (complete) {
        impl_->completeNode(*n);
      } else {
        impl_->killQuietly(*n);
      }
    }
  }
  return static_cast<int>(hits.size());
}

void Tweens::killAll(bool complete) {
  std::vector<std::uint64_t> ids;
  for (TweenNode* r : impl_->roots) {
    if (!r->dead && !r->parent) ids.push_back(r->id);
  }
  for (std::uint64_t id : ids) {
    if (TweenNode* n = impl_->find(id)) {
      if (complete) {
        impl_->completeNode(*n);
      } else {
        impl_->killQuietly(*n);
      }
    }
  }
}

void Tweens::beginFrame() {
  const TimeState& t = Engine::current().time();
  impl_->tick(t.deltaTime, t.unscaledDeltaTime);
}

void Tweens::objectDestroyed(GameObject& object) { impl_->forgetKey(&object); }

void Tweens::componentDestroyed(Component& component) { impl_->forgetKey(&component); }

// ---------------------------------------------------------------- nodes

TweenNode& Tweens::Impl::create(TweenNode::Kind kind) {
  auto node = std::make_unique<TweenNode>();
  node->id = gNextId++;
  node->kind = kind;
  // The default ease would warp a sequence's time line, so only property nodes start with it.
  if (kind != TweenNode::Kind::Property) node->ease = Ease::Linear;
  TweenNode& ref = *node;
  nodes.emplace(ref.id, std::move(node));
  // Each node starts at the top level. Nodes live on the heap, so pointers to them stay good when
  // the table or this list grows.
  roots.push_back(&ref);
  return ref;
}

void Tweens::Impl::watch(TweenNode& node, const void* key, bool link) {
  if (!key) return;
  watches.emplace(key, Watch{node.id, link});
  node.watchKeys.push_back(key);
}

void Tweens::Impl::forgetKey(const void* key) {
  auto [begin, end] = watches.equal_range(key);
  if (begin == end) return;
  std::vector<Watch> hit;
  for (auto it = begin; it != end; ++it) hit.push_back(it->second);
  // The entries are copied and removed before any node is touched; a later object at the same
  // address must not set off old watches.
  watches.erase(key);
  for (const Watch& w : hit) {
    TweenNode* n = find(w.id);
    if (!n || n->dead) continue;
    // A link ends the node without asking the channel. A colour tween that lost one of several
    // targets answers false and goes on.
    bool gone = w.link || (n->channel && n->channel->forget(key));
    if (!gone) continue;
    if (n->parent) {
      // The part falls silent but keeps its place, so the timing of the sequence does not change.
      n->inert = true;
    } else {
      killQuietly(*n);
    }
  }
}

void Tweens::Impl::markDead(TweenNode& n) {
  n.dead = true;
  needsSweep = true;
  // Parts die with their sequence, so their handles read as ended too. Nothing is freed here,
  // which lets run() further up the stack still check the flag.
  for (auto& item : n.items) markDead(*item.node);
}

void Tweens::Impl::killQuietly(TweenNode& n) { markDead(n); }

void Tweens::Impl::finish(TweenNode& root) {
  root.finished = true;
  auto call = std::move(root.onComplete);
  // Marked dead before the call, so a callback that kills or completes its own tween finds it
  // ended already.
  markDead(root);
  if (call) call();
}

void Tweens::Impl::completeNode(TweenNode& n) {
  if (n.dead) return;
  if (n.parent) {
    log::warn("tween: a tween inside a sequence completes with its sequence");
    return;
  }
  if (n.loops < 0) {
    // endless: finish the loop under way
    double local = std::max(0.0, n.elapsed - n.delay);
    // With duration 2 and 5 seconds played, two loops are done, so the count becomes 3 and the
    // tween ends at 6.
    long long done = n.duration > kEps ? static_cast<long long>(std::floor(local / n.duration + kEps)) : 0;
    n.loops = static_cast<int>(std::min<long long>(done + 1, INT_MAX));
  }
  n.elapsed = std::max(n.elapsed, n.totalLength());
  // A forward run to the end starts the tween if needed and fires the sequence calls not yet
  // reached. One of them may kill the node, so finish() is called only if it is still alive.
  run(n, n.totalLength(), true);
  if (!n.dead) finish(n);
}

void Tweens::Impl::erase(TweenNode& n) {
  // Parts go first, because removing the node below frees the list that names them.
  for (auto& item : n.items) erase(*item.node);
  for (const void* key : n.watchKeys) {
    auto [begin, end] = watches.equal_range(key);
    for (auto it = begin; it != end;) {
      // Other nodes may watch the same key, so only entries with this id are removed.
      it = it->second.id == n.id ? watches.erase(it) : std::next(it);
    }
  }
  nodes.erase(n.id);
}

void Tweens::Impl::sweep() {
  if (!needsSweep) return;
  needsSweep = false;
  std::vector<TweenNode*> doomed;
  std::erase_if(roots, [&](TweenNode* r) {
    // Tested before the dead flag: a part is freed through its sequence, and listing it here as
    // well would free it twice.
    if (r->parent) return true;  // now lives in a sequence
    if (r->dead) {
      doomed.push_back(r);
      return true;
    }
    return false;
  });
  for (TweenNode* r : doomed) erase(*r);
}

// ---------------------------------------------------------------- time line

void Tweens::Impl::tick(float dt, float unscaledDt) {
  ticking = true;
  // tweens made during the tick start next frame
  for (std::size_t i = 0, count = roots.size(); i < count; ++i) {
    // Walked by index because callbacks can add tweens and move the list's storage. Nothing is
    // removed until the sweep after the loop.
    TweenNode* r = roots[i];
    if (r->dead || r->paused || r->parent) continue;
    r->elapsed += r->unscaled ? unscaledDt : dt;
    run(*r, r->elapsed, true);
    if (!r->dead && r->reachedEnd) finish(*r);
  }
  ticking = false;
  sweep();
}

void Tweens::Impl::applyProperty(TweenNode& n, double t) {
  if (!n.channel) return;
  float e;
  // A tween without length goes straight to its end, which also avoids dividing by 0. At the end
  // the ease is skipped, so the value lands exactly.
  if (n.duration <= kEps || t >= n.duration) {
    e = 1;
  } else if (t <= 0) {
    e = 0;
  } else {
    e = evaluate(n.ease, static_cast<float>(t / n.duration));
  }
  n.channel->apply(e);
}

void Tweens::Impl::showStart(TweenNode& n) {
  if (n.dead || n.inert || !n.started) return;
  if (n.kind == TweenNode::Kind::Property) {
    if (n.channel) n.channel->apply(0);
  } else if (n.kind == TweenNode::Kind::Sequence) {
    // Goes backwards so the earliest part writes last: after moves from 0 to 5 and 5 to 8 on one
    // property, the rewind shows 0. Parts that never started have no start value and are left out.
    for (auto it = n.items.rbegin(); it != n.items.rend(); ++it) showStart(*it->node);
  }
}

// Leaves the started flag alone, so start values are kept and onStart is not fired again on later
// loops.
void Tweens::Impl::resetPass(TweenNode& n) {
  n.reachedEnd = false;
  n.fired = false;
  n.currentLoop = -1;
  for (auto& item : n.items) resetPass(*item.node);
}

void Tweens::Impl::runSequence(TweenNode& n, double t, bool forward) {
  if (n.ease != Ease::Linear && n.duration > kEps) {
    // The ease bends the time line itself: with duration 4, an eased value of 0.25 places the
    // parts at second 1.
    t = static_cast<double>(evaluate(n.ease, static_cast<float>(t / n.duration))) * n.duration;
  }
  if (forward) {
    for (std::size_t i = 0; i < n.items.size(); ++i) {
      TweenNode& child = *n.items[i].node;
      // a finished part has landed on its end value; leave the property to whoever is next
      if (child.reachedEnd) continue;
      run(child, t - n.items[i].at, true);
      // A callback inside the part may have killed the whole sequence.
      if (n.dead) return;
    }
  } else {
    for (std::size_t i = n.items.size(); i-- > 0;) {
      TweenNode& child = *n.items[i].node;
      // Clears the marks so that the next forward pass plays these parts again; the reverse order
      // lets the earliest part win a shared property.
      child.reachedEnd = false;
      child.fired = false;
      run(child, t - n.items[i].at, false);
    }
  }
}

void Tweens::Impl::run(TweenNode& n, double T, bool forward) {
  if (n.dead || n.inert) return;
  if (n.kind == TweenNode::Kind::Callback) {
    if (forward && !n.fired && T >= -kEps) {
      n.fired = true;
      n.reachedEnd = true;
      auto call = n.callback;
      if (call) call();
    }
    return;
  }
  if (T < n.delay - kEps) {
    // Going backwards past its start, a part that has run is put back on its start value; going
    // forward it is not due yet.
    if (!forward) showStart(n);
    return;
  }
  if (!n.started) {
    if (!forward) return;
    n.started = true;
    if (n.channel) n.channel->begin();
    if (n.onStart) {
      // Called through a copy, since the callback may set a new onStart and would otherwise
      // replace the function while it runs.
      auto call = n.onStart;
      call();
      if (n.dead) return;
    }
  }

  double local = std::max(0.0, T - n.delay);
  double d = n.duration;
  bool endless = n.loops < 0;
  long long loops = endless ? LLONG_MAX : std::max(1, n.loops);
  long long loop = 0;
  double within = 0;
  bool atEnd = false;
  if (d <= kEps) {
    loop = 0;
    within = d;
    atEnd = true;
  } else if (!endless && local >= d * static_cast<double>(loops) - kEps) {
    // Three loops of 2 seconds at 6 would divide into loop 3, one past the last, so the end is
    // pinned to loop 2 at its full length.
    loop = loops - 1;
    within = d;
    atEnd = true;
  } else if (local < d - kEps) {
    within = local;  // the first loop, the common case
  } else {
    loop = static_cast<long long>(std::floor((local + kEps) / d));
    // At 5 seconds with duration 2 this is loop 2, 1 second in. The slack can round up to a loop
    // slightly early, giving a tiny negative time, which the clamp lifts to 0.
    within = std::clamp(local - static_cast<double>(loop) * d, 0.0, d);
  }
  auto backwards = [&](long long k) { return n.loopType == LoopType::Yoyo && k % 2 == 1; };

  if (n.kind == TweenNode::Kind::Sequence) {
    if (forward) {
      // Steps through each loop passed since the last run, so a long frame does not skip the
      // callbacks in between.
      while (n.currentLoop < loop) {
        if (n.currentLoop >= 0) {
          // play out the loop being left, then set up the next one
          bool back = backwards(n.currentLoop);
          runSequence(n, back ? 0.0 : d, !back);
          if (n.dead) return;
          if (n.loopType == LoopType::Restart) {
            // Puts the parts back on their start values, so a property that only a later part sets
            // does not keep its end value into the new loop.
            for (auto it = n.items.rbegin(); it != n.items.rend(); ++it) showStart(*it->node);
          }
          for (auto& item : n.items) resetPass(*item.node);
        }
        ++n.currentLoop;
      }
    }
    bool back = backwards(loop);
    // A yoyo loop going back mirrors the time, 1 second into 4 becoming 3, and runs the parts
    // backward, which fires no calls.
    runSequence(n, back ? d - within : within, forward && !back);
  } else {
    applyProperty(n, backwards(loop) ? d - within : within);
  }
  if (n.dead || !forward) return;

  if (n.onUpdate) {
    auto call = n.onUpdate;
    call();
    if (n.dead) return;
  }
  if (atEnd && !n.reachedEnd) {
    // Set once a pass; tick() reads it to finish a top-level node, and runSequence() to skip a
    // part that is done.
    n.reachedEnd = true;
    // top-level tweens complete through finish(); nested ones every pass
    if (n.parent && n.onComplete) {
      auto call = n.onComplete;
      call();
    }
  }
}

}  // namespace rt
