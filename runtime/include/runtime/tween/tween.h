#pragma once
// Tweens: a value that travels from where it is to where it should be over
// some seconds, along an easing curve.
//
//   rt::Tween::scale(panel.transform(), 1.0f, 0.5f)
//       .setEase(rt::Ease::OutBack)
//       .onComplete([this] { eventBG->setEnabled(true); });
//
//   auto s = rt::Tween::sequence();
//   s.append(rt::Tween::fade(ring, 0.0f, 2.0f)).appendInterval(2.0f)
//    .append(rt::Tween::fade(ring, 0.6f, 1.0f)).appendInterval(3.0f);
//   s.setLoops(-1);
//
// A tween starts with the next frame and takes its start value then (unless
// given one with from()). Tweens advance once per frame, before the
// behaviours' updates, by the scaled frame time (or the unscaled one, with
// setUnscaled()). A tween whose target object or component is destroyed
// ends quietly, without its completion call; link() ties a tween to any
// other object the same way (for example the behaviour its callbacks use).
//
// Handles are small values: copy them freely, keep them after the tween has
// ended; every call on an ended tween does nothing.

#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/engine.h"
#include "runtime/math.h"
#include "runtime/routine.h"
#include "runtime/tween/ease.h"

namespace rt {

class ColorTarget;
class Sequence;

enum class LoopType {
  /// Every loop runs from the start value to the end value.
  Restart,
  /// Loops go there and back again in turn.
  Yoyo,
};

class Tween {
 public:
  /// An empty handle; every call on it does nothing.
  Tween() = default;

  // ---- making tweens ----
  /// World position.
  static Tween move(Transform& target, Vec3 to, float seconds);
  static Tween moveLocal(Transform& target, Vec3 to, float seconds);
  /// One axis of the world or local position; the other axes stay free.
  static Tween moveX(Transform& target, float x, float seconds);
  static Tween moveY(Transform& target, float y, float seconds);
  static Tween moveLocalX(Transform& target, float x, float seconds);
  static Tween moveLocalY(Transform& target, float y, float seconds);
  /// Local scale.
  static Tween scale(Transform& target, Vec3 to, float seconds);
  static Tween scale(Transform& target, float uniform, float seconds);
  /// World rotation by Euler angles in degrees. The angles travel as plain
  /// numbers, so going from 0 to 720 about z turns twice.
  static Tween rotate(Transform& target, Vec3 eulerDegrees, float seconds);
  static Tween rotateLocal(Transform& target, Vec3 eulerDegrees, float seconds);
  /// Rotation to a quaternion along the shortest arc.
  static Tween rotate(Transform& target, Quat to, float seconds);
  static Tween rotateLocal(Transform& target, Quat to, float seconds);
  /// Alpha of one colour target (a sprite, image, text, line...). A target
  /// that is not a component is not watched: link the tween to its owner.
  static Tween fade(ColorTarget& target, float alpha, float seconds);
  /// Alpha of every colour target on the object and, unless told otherwise,
  /// its children (found when the tween is made); each keeps its own colour.
  static Tween fade(GameObject& target, float alpha, float seconds, bool includeChildren = true);
  static Tween color(ColorTarget& target, Color to, float seconds);
  static Tween color(GameObject& target, Color to, float seconds, bool includeChildren = true);
  /// A number from `from` to `to`, handed to the setter every frame (count-ups).
  static Tween value(double from, double to, float seconds, std::function<void(double)> setter);
  /// Nothing but time: a timer with onComplete, or a pause in a sequence.
  static Tween delay(float seconds);
  /// An empty sequence to fill with append, join and insert.
  static Sequence sequence();

  // ---- settings, in effect when the tween starts ----
  /// Property tweens default to kDefaultEase, sequences to Linear.
  Tween& setEase(Ease ease);
  /// Seconds before it starts; the start value is taken when the delay ends.
  Tween& setDelay(float seconds);
  /// Number of loops (-1: endless) and how each loop runs.
  Tween& setLoops(int count, LoopType type = LoopType::Restart);
  /// Runs on unscaled time, so time scale 0 does not stop it.
  Tween& setUnscaled(bool unscaled = true);
  /// The end value is an offset from the start value (move by, rotate by).
  Tween& setRelative(bool relative = true);
  /// Starts from this value instead of the current one; the target takes it at once.
  Tween& from(Vec3 value);
  /// For fades (alpha), uniform scale and single-axis moves.
  Tween& from(float value);
  Tween& from(Color value);
  Tween& from(Quat value);
  /// Ends this tween quietly when the object or component is destroyed.
  Tween& link(GameObject& object);
  Tween& link(Component& component);
  /// Called once, when the tween starts (after its delay).
  Tween& onStart(std::function<void()> call);
  /// Called every frame the tween advances, after the value is set.
  Tween& onUpdate(std::function<void()> call);
  /// Called once, when the tween reaches its end or is completed.
  Tween& onComplete(std::function<void()> call);

  // ---- control ----
  /// Ends the tween now; with complete, first jumps to the end and calls onComplete.
  void kill(bool complete = false);
  /// Jumps to the end (of the current loop, for endless loops) and ends.
  void complete();
  void pause();
  void play();
  /// Made, not yet ended (paused counts as active).
  bool isActive() const;
  /// Active and not paused.
  bool isPlaying() const;
  /// Seconds of one loop, without the delay (a sequence: its whole length).
  float duration() const;
  /// Seconds since it began, its delay included.
  float elapsed() const;
  /// For routines: `co_await tween.wait();` resumes in the first frame after it ended.
  WaitWhile wait() const;

  std::uint64_t id() const { return id_; }
  explicit operator bool() const { return isActive(); }
  bool operator==(const Tween&) const = default;

 protected:
  explicit Tween(std::uint64_t id) : id_(id) {}
  friend class Tweens;
  std::uint64_t id_ = 0;
};

/// Tweens laid out on one time line. A tween put in a sequence belongs to it
/// from then on: the sequence starts, loops, completes and kills it.
class Sequence : public Tween {
 public:
  Sequence() = default;
  /// After everything already in the sequence.
  Sequence& append(Tween tween);
  /// At the same time as the last tween appended or inserted.
  Sequence& join(Tween tween);
  /// At this many seconds from the sequence's start.
  Sequence& insert(float atSeconds, Tween tween);
  Sequence& appendInterval(float seconds);
  Sequence& appendCallback(std::function<void()> call);
  Sequence& insertCallback(float atSeconds, std::function<void()> call);

 private:
  friend class Tween;
  friend class Tweens;
  explicit Sequence(std::uint64_t id) : Tween(id) {}
};

/// The engine module that runs every tween. Add it at start-up; the first
/// tween made without one adds it.
class Tweens final : public EngineModule {
 public:
  Tweens();
  ~Tweens() override;
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  /// The engine's tween module, added if missing.
  static Tweens& of(Engine& engine);
  /// The live engine's module, or null when there is none.
  static Tweens* live();

  /// Top-level tweens and sequences still running (or paused).
  std::size_t activeCount() const;
  /// Kills (or completes) every tween acting on the object's transform or its colour targets.
  int killTweensOf(GameObject& object, bool complete = false);
  void killAll(bool complete = false);

  void beginFrame() override;
  void objectDestroyed(GameObject& object) override;
  void componentDestroyed(Component& component) override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
