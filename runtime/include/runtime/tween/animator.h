#pragma once
// Animator: named animation states of an object, described in documents and
// played by name.
//
//   { "type": "Animator", "defaultState": "Hidden", "states": [
//       { "name": "PopupShow", "onEnd": "OnShown", "next": "Idle",
//         "tweens": [
//           { "tween": "scale", "target": "Panel", "from": 0, "to": 1, "duration": 0.3, "ease": "outBack" },
//           { "tween": "fade", "target": "Panel", "from": 0, "to": 1, "duration": 0.2, "join": true } ] },
//       { "name": "Pulse", "loop": true,
//         "keyframes": [
//           { "property": "alpha", "keys": [ { "time": 0, "value": 0.6 }, { "time": 2, "value": 0 },
//                                            { "time": 4, "value": 0 }, { "time": 5, "value": 0.6 } ] } ] },
//       { "name": "Idle" } ] }
//
// A state is a sequence of tweens (each appended after the one before,
// joined to it with "join": true, or put at "at" seconds), keyframe tracks
// (local position, scale, local rotation in Euler degrees, alpha or colour,
// straight lines between keys unless a key names an ease), and events that
// call a method at a time. Targets are paths below the animator's object;
// none means the object itself. A state plays once, or loops for ever; once
// ends, it calls its "onEnd" method and moves on to "next", if any.
//
// Methods are called on every component of the animator's object whose type
// registered a method of that name (ComponentRegistry::Builder::method).

#include <string>
#include <string_view>
#include <vector>

#include "runtime/component.h"
#include "runtime/component_registry.h"
#include "runtime/math.h"
#include "runtime/tween/ease.h"
#include "runtime/tween/tween.h"

namespace rt {

/// One tween of a state.
struct AnimatorStep {
  enum class Kind { Move, MoveLocal, Scale, Rotate, RotateLocal, Fade, Color, Wait };
  enum class Placement { Append, Join, At };

  Kind kind = Kind::Wait;
  std::string target;
  Vec3 to;             // positions, scales, Euler angles
  float toAlpha = 0;   // fades
  Color toColor;       // colours
  bool hasFrom = false;
  Vec3 from;
  float fromAlpha = 0;
  Color fromColor;
  float duration = 0;
  float delay = 0;
  Ease ease = kDefaultEase;
  bool relative = false;
  bool children = true;  // fades and colours take in the target's children
  Placement placement = Placement::Append;
  float at = 0;
};

/// One key of a keyframe track; the ease shapes the way in from the key before.
struct AnimatorKey {
  float time = 0;
  Vec3 value;    // positions, scales, Euler angles; alpha in x
  Color color;   // colour tracks
  Ease ease = Ease::Linear;
};

struct AnimatorTrack {
  enum class Property { Position, Scale, Rotation, Alpha, Color };
  std::string target;
  Property property = Property::Position;
  bool children = true;  // alpha and colour tracks
  std::vector<AnimatorKey> keys;
};

struct AnimatorEvent {
  float time = 0;
  std::string method;
};

struct AnimatorState {
  std::string name;
  std::vector<AnimatorStep> tweens;
  std::vector<AnimatorTrack> keyframes;
  std::vector<AnimatorEvent> events;
  bool loop = false;
  /// The state to play when this one ends (once states only).
  std::string next;
  /// Method called on the object's components when the state ends.
  std::string onEnd;
};

/// Reads a state from its document form (see the top of this file).
template <>
struct FieldCodec<AnimatorState> {
  static std::string read(const Json& j, AnimatorState& v, FieldContext& ctx);
};

class Animator : public Component {
 public:
  std::vector<AnimatorState> states;
  /// Played whenever the animator is enabled, unless another state was asked for.
  std::string defaultState;
  /// Runs on unscaled time (menus that work while the game is paused).
  bool unscaledTime = false;

  /// Plays the state from its start. Asking for the state already current
  /// does nothing unless restart is set. On a disabled animator the state
  /// starts when it is enabled.
  void play(std::string_view state, bool restart = false);
  /// Stops the running state where it is.
  void stop();
  /// The state playing, or the last one played ("" before any).
  const std::string& currentState() const { return current_; }
  /// The current state is still running (looping states always are).
  bool isPlaying() const;
  const AnimatorState* findState(std::string_view name) const;

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  void begin(const AnimatorState& state);
  void stateEnded(std::uint64_t generation);
  void call(const std::string& method, const std::string& state);
  Transform* resolve(const std::string& target, const std::string& state);

  std::string current_;
  bool startWhenEnabled_ = false;
  bool holding_ = false;  // a looping state with nothing to run
  std::uint64_t generation_ = 0;
  Tween running_;
};

/// Registers Animator ("states", "defaultState", "unscaledTime").
void registerTweenComponents(ComponentRegistry& registry);

}  // namespace rt
