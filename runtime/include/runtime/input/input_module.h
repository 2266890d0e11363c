#pragma once
// The engine module behind Input: it takes raw events from the platform
// (the window's SDL events) and from scripted sources (tests, headless
// tools), and turns them into this frame's touches, keys and text at the
// start of each frame.
//
// Within one frame a touch or key changes phase at most once: a press and a
// release that arrive together are seen as Began in one frame and Ended in
// the next, so no behaviour misses either.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/engine.h"
#include "runtime/input/input.h"

namespace rt {

/// One platform event, in screen pixels with the bottom-left origin.
struct InputEvent {
  enum class Kind {
    PointerDown,    // a finger or the left mouse button went down
    PointerMove,    // a finger moved (the mouse: use MouseMove)
    PointerUp,
    PointerCancel,  // the system took the touch away (a call came in)
    MouseMove,      // the mouse moved, button held or not
    MouseButtonDown,  // right or middle button (button 1 or 2)
    MouseButtonUp,
    Wheel,
    KeyDown,
    KeyRepeat,
    KeyUp,
    Text,         // composed text typed
    Composition,  // text being composed (replaces the previous composition)
  };
  Kind kind = Kind::PointerMove;
  /// The source's own pointer identity (a finger's device id); kMousePointer for the mouse.
  std::int64_t pointer = 0;
  Vec2 position;
  int button = 0;
  Key key = Key::Unknown;
  std::string text;
  /// Already listed in editKeys (set by the module for key events that wait a frame).
  bool listed = false;

  static constexpr std::int64_t kMousePointer = -1;
};

/// Something that hands over events once per frame (a scripted sequence).
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Appends the events of the frame now starting.
  virtual void takeFrame(std::vector<InputEvent>& out) = 0;
};

class InputModule : public EngineModule {
 public:
  InputModule();
  ~InputModule() override;

  /// The live module (the last one made), or null.
  static InputModule* current();

  /// Queues a platform event; it takes effect at the start of the next frame.
  void push(InputEvent event);
  void addSource(InputSource* source);
  void removeSource(InputSource* source);

  /// Builds this frame's state if it is not built yet (idempotent per frame).
  void beginFrame() override;
  void updateFrame();
  /// The frame the state was built for.
  std::uint64_t frame() const { return frame_; }

  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* touchById(int fingerId) const;
  bool mouseButton(int b) const;
  bool mouseButtonDown(int b) const;
  bool mouseButtonUp(int b) const;
  Vec2 mousePosition() const;
  Vec2 mouseDelta() const { return mouseDelta_; }
  Vec2 scrollDelta() const { return scroll_; }
  bool mousePresent() const { return mouseSeen_; }
  bool key(Key k) const;
  bool keyDown(Key k) const;
  bool keyUp(Key k) const;
  const std::string& inputString() const { return text_; }
  const std::string& compositionString() const { return composition_; }
  const std::vector<Key>& editKeys() const { return editKeys_; }

  /// The platform's switch for text entry (the window sets it).
  void setTextInputHandler(std::function<void(bool)> handler) { textInputHandler_ = std::move(handler); }
  void setTextInputActive(bool active);
  bool textInputActive() const { return textInputActive_; }
  /// The platform's hint of where the typed text is (the window sets it).
  void setTextInputAreaHandler(std::function<void(Vec2, Vec2)> handler) { textAreaHandler_ = std::move(handler); }
  void setTextInputArea(Vec2 bottomLeft, Vec2 size);

  /// Taps closer than this in time (seconds) and space (pixels) count up tapCount.
  float multiTapTime = 0.5f;
  float multiTapDistance = 40;

 private:
  struct Live {
    std::int64_t source;
    Touch touch;
    Vec2 previous;       // position at the end of the last frame
    double lastChange = 0;
    bool changedPhase = false;  // began or ended this frame
  };
  struct LastTap {
    Vec2 position;
    double time = -1e9;
    int count = 0;
  };

  void startFrame(double now);
  // false when the event must wait for the next frame
  bool apply(const InputEvent& e, double now);
  Live* liveBySource(std::int64_t source);
  int freeFingerId() const;
  double nowSeconds() const;

  std::deque<InputEvent> queue_;
  std::vector<InputSource*> sources_;
  std::vector<Live> live_;
  std::vector<Touch> touches_;
  LastTap lastTap_;
  std::uint64_t frame_ = ~std::uint64_t{0};

  Vec2 hoverPosition_;
  Vec2 mouseDelta_;
  Vec2 lastPointerPosition_;
  bool mouseSeen_ = false;
  bool primaryHeld_ = false, primaryDown_ = false, primaryUp_ = false;
  bool otherHeld_[3] = {false, false, false};
  bool otherDown_[3] = {false, false, false};
  bool otherUp_[3] = {false, false, false};
  Vec2 scroll_;

  std::vector<Key> held_, down_, up_, editKeys_;
  std::string text_, composition_;
  std::function<void(bool)> textInputHandler_;
  std::function<void(Vec2, Vec2)> textAreaHandler_;
  bool textInputActive_ = false;
};

}  // namespace rt
