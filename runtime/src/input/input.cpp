/*
 * Answers input queries by forwarding them to the current InputModule, and gives a neutral result
 * (false, zero, null or empty) when there is none. Queries about the frame's input go through
 * live(), which first makes the module build its state for this frame, so the answer does not
 * depend on who asks first. The text input switches use the module directly, since they do not
 * rely on per-frame state.
 */
#include "runtime/input/input.h"

#include "runtime/input/input_module.h"

namespace rt {

namespace {

// These outlive any call, so the functions that return a const reference have something to refer
// to when no module exists.
const std::vector<Touch> kNoTouches;
const std::vector<Key> kNoKeys;
const std::string kNoText;

// The module with this frame's state built (a behaviour may ask before the
// module's own turn in the frame, e.g. when the module was added late).
InputModule* live() {
  InputModule* m = InputModule::current();
  if (m) m->updateFrame();
  return m;
}

}  // namespace

int Input::touchCount() {
  InputModule* m = live();
  return m ? static_cast<int>(m->touches().size()) : 0;
}

Touch Input::getTouch(int index) {
  InputModule* m = live();
  // An index outside 0 to touchCount() - 1 yields a default Touch instead of reading past the
  // list.
  if (!m || index < 0 || index >= static_cast<int>(m->touches().size())) return {};
  return m->touches()[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::touches() {
  InputModule* m = live();
  return m ? m->touches() : kNoTouches;
}

// The pointer leads into the module's touch list, which is rebuilt each frame, so copy the Touch
// if it must be kept longer.
const Touch* Input::touchById(int fingerId) {
  InputModule* m = live();
  return m ? m->touchById(fingerId) : nullptr;
}

bool Input::getMouseButton(int b) { InputModule* m = live(); return m && m->mouseButton(b); }
bool Input::getMouseButtonDown(int b) { InputModule* m = live(); return m && m->mouseButtonDown(b); }
bool Input::getMouseButtonUp(int b) { InputModule* m = live(); return m && m->mouseButtonUp(b); }

Vec3 Input::mousePosition() {
  InputModule* m = live();
  return m ? Vec3(m->mousePosition(), 0) : Vec3{};
}

Vec2 Input::mouseDelta() { InputModule* m = live(); return m ? m->mouseDelta() : Vec2{}; }
Vec2 Input::mouseScrollDelta() { InputModule* m = live(); return m ? m->scrollDelta() : Vec2{}; }
bool Input::mousePresent() { InputModule* m = live(); return m && m->mousePresent(); }

bool Input::getKey(Key k) { InputModule* m = live(); return m && m->key(k); }
bool Input::getKeyDown(Key k) { InputModule* m = live(); return m && m->keyDown(k); }
bool Input::getKeyUp(Key k) { InputModule* m = live(); return m && m->keyUp(k); }
// True only in the frame where Escape goes down, not while it is held.
bool Input::backPressed() { return getKeyDown(Key::Escape); }

const std::string& Input::inputString() { InputModule* m = live(); return m ? m->inputString() : kNoText; }
const std::string& Input::compositionString() { InputModule* m = live(); return m ? m->compositionString() : kNoText; }
const std::vector<Key>& Input::editKeys() { InputModule* m = live(); return m ? m->editKeys() : kNoKeys; }

void Input::setTextInputActive(bool active) {
  if (InputModule* m = InputModule::current()) m->setTextInputActive(active);
}

void Input::setTextInputArea(Vec2 bottomLeft, Vec2 size) {
  if (InputModule* m = InputModule::current()) m->setTextInputArea(bottomLeft, size);
}

bool Input::textInputActive() {
  InputModule* m = InputModule::current();
  return m && m->textInputActive();
}

}  // namespace rt
