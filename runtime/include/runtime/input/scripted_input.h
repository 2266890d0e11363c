#pragma once
// Touches, keys and text played to the engine frame by frame, for tests and
// headless tools. Each call appends to the script; the engine plays one
// script frame at the start of each engine frame.
//
//   rt::ScriptedInput script(engine);
//   script.press(400, 300).moveTo(600, 300, 10).release();
//   script.run();   // 12 frames: began, 10 moves, ended
//
// press, release, cancel, hover, back, key and type each take one frame;
// moveTo takes `frames` frames; wait(n) takes n frames with nothing new.
// Calls made inside simultaneously() all start at the same frame, for
// several fingers at once. Positions are screen pixels, bottom-left origin.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "runtime/input/input_module.h"

namespace rt {

class ScriptedInput : public InputSource {
 public:
  /// Plays into the engine's InputModule, adding one when it has none.
  explicit ScriptedInput(Engine& engine);
  ~ScriptedInput() override;
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  /// Finger `finger` goes down (finger 0 also stands for the mouse button).
  ScriptedInput& press(float x, float y, int finger = 0);
  /// Moves the finger (or the hovering mouse) in a straight line, arriving
  /// after `frames` frames (at least one).
  ScriptedInput& moveTo(float x, float y, int frames = 1, int finger = 0);
  ScriptedInput& release(int finger = 0);
  /// The system takes the touch away.
  ScriptedInput& cancel(int finger = 0);
  /// press, then release in the next frame.
  ScriptedInput& tap(float x, float y, int finger = 0);
  /// press, moveTo over `frames` frames, release.
  ScriptedInput& drag(float x0, float y0, float x1, float y1, int frames, int finger = 0);
  /// The mouse moves to the point with no button held.
  ScriptedInput& hover(float x, float y);
  /// The back key goes down (and up a frame later).
  ScriptedInput& back();
  ScriptedInput& key(Key k);
  /// Text typed in one frame (UTF-8).
  ScriptedInput& type(std::string_view utf8);
  /// Text composed by an input method, not yet typed.
  ScriptedInput& compose(std::string_view utf8);
  ScriptedInput& scroll(float dy, float dx = 0);
  ScriptedInput& wait(int frames = 1);
  /// The finger stays where it is for `frames` frames (wait, in the finger's
  /// own sequence inside simultaneously()).
  ScriptedInput& hold(int frames, int finger = 0);
  /// A frame of raw events.
  ScriptedInput& frame(std::vector<InputEvent> events);
  /// Calls made by the function start at the same frame; the calls for one
  /// finger still follow each other, so each finger runs its own sequence.
  ScriptedInput& simultaneously(const std::function<void()>& calls);

  /// Script frames not yet played.
  std::size_t pendingFrames() const { return frames_.size(); }
  bool done() const { return frames_.empty(); }
  /// Runs engine frames until the script has played (and `extraFrames` more).
  void run(int extraFrames = 0);

  void takeFrame(std::vector<InputEvent>& out) override;

 private:
  std::vector<InputEvent>& at(std::size_t index);
  // first frame of the next call in this lane (a finger, or kKeys)
  std::size_t start(int lane);
  void finish(int lane, std::size_t end);
  static std::int64_t pointerOf(int finger);
  // the finger leaves the screen where it is: a release or a cancel
  ScriptedInput& lift(int finger, InputEvent::Kind kind);
  static constexpr int kKeys = -1000;

  Engine& engine_;
  InputModule* module_;
  std::deque<std::vector<InputEvent>> frames_;
  bool parallel_ = false;
  std::size_t parallelStart_ = 0;
  std::map<int, std::size_t> laneEnd_;
  std::map<int, Vec2> position_;
  std::map<int, bool> down_;
  Vec2 mouse_;
};

}  // namespace rt
