#include "runtime/input/scripted_input.h"

#include <algorithm>
#include <memory>
#include <string>

namespace rt {

namespace {

InputModule& moduleOf(Engine& engine) {
  if (auto* m = engine.module<InputModule>()) return *m;
  return static_cast<InputModule&>(engine.addModule(std::make_unique<InputModule>()));
}

}  // namespace

ScriptedInput::ScriptedInput(Engine& engine) : engine_(engine), module_(&moduleOf(engine)) {
  module_->addSource(this);
}

ScriptedInput::~ScriptedInput() {
  // the engine may already have dropped its modules
  if (Engine::exists() && &Engine::current() == &engine_ && engine_.module<InputModule>() == module_) {
    module_->removeSource(this);
  }
}

std::int64_t ScriptedInput::pointerOf(int finger) {
  return finger == 0 ? InputEvent::kMousePointer : finger;
}

std::vector<InputEvent>& ScriptedInput::at(std::size_t index) {
  while (frames_.size() <= index) frames_.emplace_back();
  return frames_[index];
}

std::size_t ScriptedInput::start(int lane) {
  if (!parallel_) return frames_.size();
  auto it = laneEnd_.find(lane);
  return it == laneEnd_.end() ? parallelStart_ : it->second;
}

void ScriptedInput::finish(int lane, std::size_t end) {
  if (parallel_) laneEnd_[lane] = end;
}

ScriptedInput& ScriptedInput::press(float x, float y, int finger) {
  std::size_t f = start(finger);
  InputEvent e;
  e.kind = InputEvent::Kind::PointerDown;
  e.pointer = pointerOf(finger);
  e.position = {x, y};
  at(f).push_back(e);
  position_[finger] = {x, y};
  down_[finger] = true;
  if (finger == 0) mouse_ = {x, y};
  finish(finger, f + 1);
  return *this;
}

ScriptedInput& ScriptedInput::moveTo(float x, float y, int frames, int finger) {
  frames = std::max(frames, 1);
  std::size_t f = start(finger);
  Vec2 from = finger == 0 && !down_[0] ? mouse_ : position_[finger];
  Vec2 to{x, y};
  for (int i = 1; i <= frames; ++i) {
    InputEvent e;
    // the mouse reports motion whether or not its button is held
    e.kind = finger == 0 ? InputEvent::Kind::MouseMove : InputEvent::Kind::PointerMove;
    e.pointer = pointerOf(finger);
    e.position = i == frames ? to : from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
    at(f + static_cast<std::size_t>(i - 1)).push_back(e);
  }
  position_[finger] = to;
  if (finger == 0) mouse_ = to;
  finish(finger, f + static_cast<std::size_t>(frames));
  return *this;
}

ScriptedInput& ScriptedInput::release(int finger) { return lift(finger, InputEvent::Kind::PointerUp); }

ScriptedInput& ScriptedInput::cancel(int finger) { return lift(finger, InputEvent::Kind::PointerCancel); }

ScriptedInput& ScriptedInput::lift(int finger, InputEvent::Kind kind) {
  std::size_t f = start(finger);
  InputEvent e;
  e.kind = kind;
  e.pointer = pointerOf(finger);
  e.position = position_[finger];
  at(f).push_back(e);
  down_[finger] = false;
  finish(finger, f + 1);
  return *this;
}

ScriptedInput& ScriptedInput::tap(float x, float y, int finger) { return press(x, y, finger).release(finger); }

ScriptedInput& ScriptedInput::drag(float x0, float y0, float x1, float y1, int frames, int finger) {
  return press(x0, y0, finger).moveTo(x1, y1, frames, finger).release(finger);
}

ScriptedInput& ScriptedInput::hover(float x, float y) { return moveTo(x, y, 1, 0); }

ScriptedInput& ScriptedInput::key(Key k) {
  std::size_t f = start(kKeys);
  InputEvent down;
  down.kind = InputEvent::Kind::KeyDown;
  down.key = k;
  InputEvent up = down;
  up.kind = InputEvent::Kind::KeyUp;
  at(f).push_back(down);
  // the release arrives with the press and so is seen in the next frame, as a quick press is
  at(f).push_back(up);
  finish(kKeys, f + 1);
  return *this;
}

ScriptedInput& ScriptedInput::back() { return key(Key::Escape); }

ScriptedInput& ScriptedInput::type(std::string_view utf8) {
  std::size_t f = start(kKeys);
  InputEvent e;
  e.kind = InputEvent::Kind::Text;
  e.text = std::string(utf8);
  at(f).push_back(e);
  finish(kKeys, f + 1);
  return *this;
}

ScriptedInput& ScriptedInput::compose(std::string_view utf8) {
  std::size_t f = start(kKeys);
  InputEvent e;
  e.kind = InputEvent::Kind::Composition;
  e.text = std::string(utf8);
  at(f).push_back(e);
  finish(kKeys, f + 1);
  return *this;
}

ScriptedInput& ScriptedInput::scroll(float dy, float dx) {
  std::size_t f = start(kKeys);
  InputEvent e;
  e.kind = InputEvent::Kind::Wheel;
  e.position = {dx, dy};
  at(f).push_back(e);
  finish(kKeys, f + 1);
  return *this;
}

ScriptedInput& ScriptedInput::wait(int frames) {
  if (frames <= 0) return *this;
  std::size_t f = start(kKeys);
  at(f + static_cast<std::size_t>(frames) - 1);
  finish(kKeys, f + static_cast<std::size_t>(frames));
  return *this;
}

ScriptedInput& ScriptedInput::hold(int frames, int finger) {
  if (frames <= 0) return *this;
  std::size_t f = start(finger);
  at(f + static_cast<std::size_t>(frames) - 1);
  finish(finger, f + static_cast<std::size_t>(frames));
  return *this;
}

ScriptedInput& ScriptedInput::frame(std::vector<InputEvent> events) {
  std::size_t f = start(kKeys);
  auto& slot = at(f);
  for (auto& e : events) slot.push_back(std::move(e));
  finish(kKeys, f + 1);
  return *this;
}

ScriptedInput& ScriptedInput::simultaneously(const std::function<void()>& calls) {
  bool outer = parallel_;
  if (!outer) {
    parallel_ = true;
    parallelStart_ = frames_.size();
    laneEnd_.clear();
  }
  calls();
  if (!outer) {
    parallel_ = false;
    laneEnd_.clear();
  }
  return *this;
}

void ScriptedInput::takeFrame(std::vector<InputEvent>& out) {
  if (frames_.empty()) return;
  for (auto& e : frames_.front()) out.push_back(std::move(e));
  frames_.pop_front();
}

void ScriptedInput::run(int extraFrames) {
  while (!frames_.empty() && !engine_.quitRequested()) engine_.runFrame();
  for (int i = 0; i < extraFrames && !engine_.quitRequested(); ++i) engine_.runFrame();
}

}  // namespace rt
