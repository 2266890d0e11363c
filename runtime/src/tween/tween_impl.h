#pragma once
// Inside the tween module: tween nodes, the channels that set their values,
// and the time line that drives both.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/color_target.h"
#include "runtime/tween/tween.h"

namespace rt {

/// Reads and writes one animated property.
class TweenChannel {
 public:
  virtual ~TweenChannel() = default;
  /// Takes the start value (unless one was given) as the tween starts.
  virtual void begin() = 0;
  /// Sets the value at eased progress e (0 and 1 land exactly on the ends).
  virtual void apply(float e) = 0;
  /// A watched object or component is going away; true when nothing is left to animate.
  virtual bool forget(const void* key) = 0;
  /// Whether the channel acts on this object (its transform or colour targets).
  virtual bool actsOn(const GameObject& object) const = 0;
  virtual bool setFrom(Vec3) { return false; }
  virtual bool setFrom(float) { return false; }
  virtual bool setFrom(Color) { return false; }
  virtual bool setFrom(Quat) { return false; }
  bool relative = false;
};

struct TweenNode {
  enum class Kind { Property, Sequence, Callback };

  std::uint64_t id = 0;
  Kind kind = Kind::Property;
  std::unique_ptr<TweenChannel> channel;
  std::function<void()> callback;  // Callback nodes

  float delay = 0;
  float duration = 0;
  Ease ease = kDefaultEase;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  std::function<void()> onStart, onUpdate, onComplete;

  // sequences
  struct Item {
    double at;
    TweenNode* node;
  };
  std::vector<Item> items;
  double lastInsertAt = 0;
  TweenNode* parent = nullptr;

  // the watch table's keys that name this node
  std::vector<const void*> watchKeys;

  double elapsed = 0;          // top-level nodes: seconds since made, delay included
  long long currentLoop = -1;  // sequences: the loop last run
  bool started = false;
  bool reachedEnd = false;  // this pass ran to its end (children: reset when the parent loops)
  bool fired = false;       // callback nodes
  bool finished = false;    // top-level: ended normally
  bool dead = false;        // killed or ended; left alone until swept
  bool inert = false;       // nested: its target is gone, the sequence runs on without it
  bool paused = false;

  /// Seconds from its start to its end, delay included (endless counts one loop).
  double totalLength() const { return delay + static_cast<double>(duration) * (loops < 0 ? 1 : loops); }
};

struct Tweens::Impl {
  struct Watch {
    std::uint64_t id;
    bool link;  // the key's end kills the node rather than only its channel
  };

  std::unordered_map<std::uint64_t, std::unique_ptr<TweenNode>> nodes;
  std::vector<TweenNode*> roots;
  std::unordered_multimap<const void*, Watch> watches;
  bool ticking = false;
  bool needsSweep = false;  // something died or moved into a sequence

  TweenNode* find(std::uint64_t id) const {
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : it->second.get();
  }
  TweenNode& create(TweenNode::Kind kind);
  void watch(TweenNode& node, const void* key, bool link);

  void tick(float dt, float unscaledDt);
  /// Brings a node to T seconds since it began; forward passes fire calls.
  void run(TweenNode& n, double T, bool forward);
  void runSequence(TweenNode& n, double t, bool forward);
  void showStart(TweenNode& n);
  void resetPass(TweenNode& n);
  void applyProperty(TweenNode& n, double t);

  void finish(TweenNode& root);
  void completeNode(TweenNode& n);
  void killQuietly(TweenNode& n);
  void markDead(TweenNode& n);
  void sweep();
  void erase(TweenNode& n);
  void forgetKey(const void* key);
};

}  // namespace rt
