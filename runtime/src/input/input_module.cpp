/*
 * Turns a queue of raw input events into a per-frame picture of touches, mouse buttons, keys and
 * text. Once per frame updateFrame clears the one-frame state, adds the sources' events to the
 * queue and feeds it to apply in order. An event that would hide a press or release already shown
 * this frame is refused and kept for the next one, along with later events of the same pointer,
 * key or button. Mouse button 0 is then derived from the touch with finger id 0.
 */
#include "runtime/input/input_module.h"

#include <algorithm>
#include <set>
#include <utility>

#include "input/platform_input.h"

namespace rt {

namespace {

InputModule* g_current = nullptr;

bool contains(const std::vector<Key>& keys, Key k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); }

// What an event belongs to, for keeping the order of one pointer's or key's
// events when some of them wait for the next frame.
std::pair<int, std::int64_t> ownerOf(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::PointerDown:
    case K::PointerMove:
    case K::PointerUp:
    case K::PointerCancel: return {1, e.pointer};
    // Shares its owner with the mouse pointer's presses and releases, so a move cannot overtake
    // one that is waiting.
    case K::MouseMove: return {1, InputEvent::kMousePointer};
    case K::KeyDown:
    case K::KeyUp: return {2, static_cast<std::int64_t>(e.key)};
    case K::MouseButtonDown:
    case K::MouseButtonUp: return {3, e.button};
    // Owner 0 means no ordering: apply accepts these kinds at once, so they never wait.
    default: return {0, 0};
  }
}

}  // namespace

InputModule::InputModule() {
  g_current = this;
  input_detail::connectPlatform(*this);
}

InputModule::~InputModule() {
  // A module created later may have taken over as current, and must stay so when this one goes.
  if (g_current == this) g_current = nullptr;
  input_detail::disconnectPlatform(*this);
}

InputModule* InputModule::current() { return g_current; }

void InputModule::push(InputEvent event) { queue_.push_back(std::move(event)); }

void InputModule::addSource(InputSource* source) {
  // Adding a source twice has no effect, so its events are taken once per frame.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void InputModule::removeSource(InputSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

double InputModule::nowSeconds() const {
  return Engine::exists() ? Engine::current().time().unscaledTime : 0.0;
}

void InputModule::beginFrame() {
  // the window's events of this frame first (the window may not have pumped yet)
  input_detail::pumpPlatform();
  updateFrame();
}

void InputModule::updateFrame() {
  // With an engine, further calls in the same frame return early, which lets queries call this
  // freely. Without one, each call counts as a new frame.
  std::uint64_t frame = Engine::exists() ? Engine::current().time().frameCount : frame_ + 1;
  if (frame == frame_) return;
  frame_ = frame;
  double now = nowSeconds();
  startFrame(now);

  std::vector<InputEvent> scripted;
  // Scripted events join behind those already queued, including any held over from the last frame.
  for (InputSource* s : sources_) s->takeFrame(scripted);
  for (auto& e : scripted) queue_.push_back(std::move(e));

  std::deque<InputEvent> later;
  std::set<std::pair<int, std::int64_t>> waiting;
  while (!queue_.empty()) {
    InputEvent e = std::move(queue_.front());
    queue_.pop_front();
    // editing keys count in the order they came, even when the key's state waits
    if ((e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyRepeat) && !e.listed) {
      editKeys_.push_back(e.key);
      e.listed = true;
    }
    auto owner = ownerOf(e);
    // Down, up, down of one key in a single frame: the first down applies, the up is refused, and
    // the second down must wait behind it. Next frame the up and then the down both apply.
    bool wait = owner.first != 0 && waiting.count(owner) > 0;
    if (!wait && !apply(e, now)) wait = true;
    if (wait) {
      if (owner.first != 0) waiting.insert(owner);
      later.push_back(std::move(e));
    }
  }
  queue_ = std::move(later);

  touches_.clear();
  for (auto& l : live_) touches_.push_back(l.touch);
  // live_ is in order of arrival; sorting gives callers a stable order by finger id.
  std::sort(touches_.begin(), touches_.end(), [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });

  // touchById searches touches_, so this has to follow the rebuild above.
  const Touch* primary = touchById(0);
  primaryDown_ = primary && primary->phase == TouchPhase::Began;
  primaryUp_ = primary && primary->ended();
  primaryHeld_ = primary && !primary->ended();
  if (primary) {
    mouseDelta_ = primary->deltaPosition;
    hoverPosition_ = primary->position;
  } else {
    // With no finger 0, the delta is how far the hover position moved since the previous frame.
    mouseDelta_ = hoverPosition_ - lastPointerPosition_;
  }
  lastPointerPosition_ = hoverPosition_;
}

void InputModule::startFrame(double) {
  // An ended touch stays visible for the frame in which it ended and is dropped here, which also
  // frees its finger id.
  live_.erase(std::remove_if(live_.begin(), live_.end(), [](const Live& l) { return l.touch.ended(); }), live_.end());
  for (auto& l : live_) {
    // The position at the start of the frame is the base for deltaPosition, so several moves add
    // up: x going 10, 14, 19 gives 9, not 5.
    l.previous = l.touch.position;
    l.touch.phase = TouchPhase::Stationary;
    l.touch.deltaPosition = {};
    l.changedPhase = false;
  }
  // Only the edges are cleared; held_ and otherHeld_ carry over until a release arrives.
  down_.clear();
  up_.clear();
  editKeys_.clear();
  text_.clear();
  scroll_ = {};
  for (int b = 0; b < 3; ++b) otherDown_[b] = otherUp_[b] = false;
}

InputModule::Live* InputModule::liveBySource(std::int64_t source) {
  for (auto& l : live_) {
    if (l.source == source) return &l;
  }
  return nullptr;
}

// Picks the lowest id not in use. With 0 and 1 down, lifting 0 lets the next touch take 0 once the
// old one has been dropped.
int InputModule::freeFingerId() const {
  for (int id = 0;; ++id) {
    bool used = std::any_of(live_.begin(), live_.end(), [id](const Live& l) { return l.touch.fingerId == id; });
    if (!used) return id;
  }
}

// Returns false when the event must wait for a later frame, and true when it is used up, even if
// it changed nothing.
bool InputModule::apply(const InputEvent& e, double now) {
  using K = InputEvent::Kind;
  auto move = [&](Live& l, Vec2 p) {
    l.touch.position = p;
    // Began has to last the whole frame, so a move now updates only the position.
    if (l.touch.phase == TouchPhase::Began) return;
    l.touch.deltaPosition = p - l.previous;
    // Measured from the start of the frame, so a touch that moves away and back within it ends up
    // Stationary.
    l.touch.phase = l.touch.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    l.touch.deltaTime = static_cast<float>(now - l.lastChange);
    l.lastChange = now;
  };
  switch (e.kind) {
    case K::PointerDown: {
      if (e.pointer == InputEvent::kMousePointer) {
        mouseSeen_ = true;
        hoverPosition_ = e.position;
      }
      if (Live* l = liveBySource(e.pointer)) {
        // the same pointer cannot begin twice; a new touch waits until the old one is gone
        if (l->touch.ended()) return false;
        move(*l, e.position);
        return true;
      }
      Live l;
      l.source = e.pointer;
      l.touch.fingerId = freeFingerId();
      l.touch.phase = TouchPhase::Began;
      l.touch.position = l.touch.startPosition = l.previous = e.position;
      bool again = now - lastTap_.time <= multiTapTime && Vec2::distance(lastTap_.position, e.position) <= multiTapDistance;
      // The last tap is stored on release with its count, so quick presses close together count 1,
      // 2, 3, and a late or distant one starts again at 1.
      l.touch.tapCount = again ? lastTap_.count + 1 : 1;
      l.lastChange = now;
      l.changedPhase = true;
      live_.push_back(l);
      return true;
    }
    case K::MouseMove:
      mouseSeen_ = true;
      hoverPosition_ = e.position;
      // With no button down there is no live mouse touch, and the move changes only the hover
      // position.
      if (Live* l = liveBySource(InputEvent::kMousePointer); l && !l->touch.ended()) move(*l, e.position);
      return true;
    case K::PointerMove:
      if (Live* l = liveBySource(e.pointer); l && !l->touch.ended()) move(*l, e.position);
      return true;
    case K::PointerUp:
    case K::PointerCancel: {
      Live* l = liveBySource(e.pointer);
      // A release without a matching live touch is dropped; making it wait would keep it in the
      // queue for good.
      if (!l || l->touch.ended()) return true;
      // a touch that began this frame ends in the next, so both phases are seen
      if (l->changedPhase) return false;
      // A cancel keeps the last known position and is not recorded as a tap, so it cannot start a
      // multi-tap.
      if (e.kind == K::PointerUp) {
        l->touch.position = e.position;
        l->touch.deltaPosition = e.position - l->previous;
      }
      l->touch.phase = e.kind == K::PointerUp ? TouchPhase::Ended : TouchPhase::Canceled;
      l->touch.deltaTime = static_cast<float>(now - l->lastChange);
      l->lastChange = now;
      l->changedPhase = true;
      if (e.kind == K::PointerUp) lastTap_ = {l->touch.position, now, l->touch.tapCount};
      return true;
    }
    case K::MouseButtonDown:
    case K::MouseButtonUp: {
      int b = std::clamp(e.button, 0, 2);
      mouseSeen_ = true;
      // One edge per button and frame: a quick click shows its press now and its release in the
      // next frame.
      if (otherDown_[b] || otherUp_[b]) return false;
      bool down = e.kind == K::MouseButtonDown;
      // A press of a held button, or a release of one that is up, is used up without an edge.
      if (otherHeld_[b] == down) return true;
      otherHeld_[b] = down;
      (down ? otherDown_ : otherUp_)[b] = true;
      return true;
    }
    case K::Wheel:
      scroll_ += e.position;
      return true;
    case K::KeyDown:
      if (contains(down_, e.key)) return false;
      // A further down for a key held since an earlier frame makes no new keyDown.
      if (contains(held_, e.key)) return true;
      held_.push_back(e.key);
      down_.push_back(e.key);
      return true;
    case K::KeyRepeat:
      return true;
    case K::KeyUp:
      // The release waits a frame, so keyDown and key are both true for at least one frame, even
      // on a very short press.
      if (contains(down_, e.key)) return false;
      if (!contains(held_, e.key)) return true;
      held_.erase(std::remove(held_.begin(), held_.end(), e.key), held_.end());
      up_.push_back(e.key);
      return true;
    case K::Text:
      text_ += e.text;
      // Arriving text ends the composition, so the same characters do not show up in both strings.
      composition_.clear();
      return true;
    case K::Composition:
      // Each event carries the whole composition, so it replaces the old one, while text_
      // accumulates over the frame.
      composition_ = e.text;
      return true;
  }
  return true;
}

const Touch* InputModule::touchById(int fingerId) const {
  for (const Touch& t : touches_) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

bool InputModule::mouseButton(int b) const {
  // Button 0 follows finger 0, so a touch also reads as the left button. Numbers outside 0 to 2
  // give false.
  if (b == 0) return primaryHeld_;
  return b > 0 && b < 3 && otherHeld_[b];
}

bool InputModule::mouseButtonDown(int b) const {
  if (b == 0) return primaryDown_;
  return b > 0 && b < 3 && otherDown_[b];
}

bool InputModule::mouseButtonUp(int b) const {
  if (b == 0) return primaryUp_;
  return b > 0 && b < 3 && otherUp_[b];
}

Vec2 InputModule::mousePosition() const { return hoverPosition_; }

bool InputModule::key(Key k) const { return contains(held_, k); }
bool InputModule::keyDown(Key k) const { return contains(down_, k); }
bool InputModule::keyUp(Key k) const { return contains(up_, k); }

void InputModule::setTextInputActive(bool active) {
  // The handler hears only of real changes, so repeated calls with the same value are harmless.
  if (active == textInputActive_) return;
  textInputActive_ = active;
  // An unfinished composition is discarded when text input is turned off.
  if (!active) composition_.clear();
  if (textInputHandler_) textInputHandler_(active);
}

void InputModule::setTextInputArea(Vec2 bottomLeft, Vec2 size) {
  if (textAreaHandler_) textAreaHandler_(bottomLeft, size);
}

}  // namespace rt
