#pragma once
// What the player's fingers, mouse and keys did this frame.
//
// Positions are screen pixels with the origin at the bottom-left corner of
// the screen and y growing upward (x in [0, Screen::width()], y in
// [0, Screen::height()]), the same space as the cameras' screen points and
// the interface's rectangles. Deltas are pixels moved since the last frame.
//
// The mouse counts as a touch while its left button is held: a desktop click
// and drag looks exactly like a finger. The touch with finger id 0 (the first
// finger, or the mouse) also drives mouse button 0 and mousePosition(), so
// code written for the mouse works on a phone and the other way round.
//
// The state changes only between frames (at the start of each frame), so
// every behaviour sees the same touches within one frame.

#include <string>
#include <vector>

#include "runtime/math.h"

namespace rt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  /// Small and stable for the touch's life: the lowest id free when it began.
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  /// Screen pixels, bottom-left origin.
  Vec2 position;
  /// Movement since the last frame in pixels (zero in the frame it began).
  Vec2 deltaPosition;
  /// Seconds since the touch last changed.
  float deltaTime = 0;
  /// 1 for a single tap, 2 for a double tap, ...
  int tapCount = 1;
  /// Where the touch began.
  Vec2 startPosition;

  bool ended() const { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }
};

/// Keys the game and the text fields read. Escape is also the phone's back key.
enum class Key {
  Unknown = 0,
  Escape,
  Return,
  Backspace,
  Delete,
  Tab,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  Space,
};

/// The static view of the engine's InputModule. Without one every query
/// answers "nothing happened".
class Input {
 public:
  static int touchCount();
  /// The index-th touch of this frame, in finger id order; out of range gives a default touch.
  static Touch getTouch(int index);
  static const std::vector<Touch>& touches();
  /// The touch with this finger id, or null.
  static const Touch* touchById(int fingerId);

  /// 0 is the left button (or the first finger), 1 the right, 2 the middle.
  static bool getMouseButton(int button);
  static bool getMouseButtonDown(int button);
  static bool getMouseButtonUp(int button);
  /// The pointer in screen pixels (z 0): the first finger while one is down,
  /// else where the mouse was last seen.
  static Vec3 mousePosition();
  /// The pointer's movement since the last frame, in pixels.
  static Vec2 mouseDelta();
  /// Wheel movement this frame (y positive away from the player).
  static Vec2 mouseScrollDelta();
  /// True when a mouse exists (desktop); phones have only touches.
  static bool mousePresent();

  static bool getKey(Key key);
  static bool getKeyDown(Key key);
  static bool getKeyUp(Key key);
  /// The back key went down this frame (Escape, or the phone's back key);
  /// once per press, key repeat does not count.
  static bool backPressed();

  /// Text typed this frame (UTF-8), after the input method composed it.
  static const std::string& inputString();
  /// Text the input method is still composing (shown but not yet typed).
  static const std::string& compositionString();
  /// Editing keys pressed this frame, key repeats included, in order.
  static const std::vector<Key>& editKeys();
  /// Asks the platform for text entry (the on-screen keyboard on a phone).
  static void setTextInputActive(bool active);
  static bool textInputActive();
  /// Where the text being typed is on the screen (pixels, bottom-left
  /// origin), so the platform keeps its keyboard and candidate list clear of it.
  static void setTextInputArea(Vec2 bottomLeft, Vec2 size);
};

}  // namespace rt
