#include "runtime/ui/event_system.h"

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "runtime/input/input.h"
#include "runtime/input/input_module.h"
#include "runtime/input/mouse_handler.h"
#include "runtime/physics/physics.h"
#include "runtime/render/camera.h"
#include "runtime/render/graphic.h"
#include "runtime/render/screen_rect.h"

namespace rt {

namespace {

EventSystem* g_current = nullptr;

enum Kind : std::uint8_t { kGraphic = 1, kLayer = 2, kClip = 4 };

// What a component is to the interface, by its dynamic type: asked once per
// type, so the scene walk of every frame costs a lookup, not three casts.
std::uint8_t kindOf(Component& c) {
  static std::unordered_map<const std::type_info*, std::uint8_t> kinds;
  const std::type_info* t = &typeid(c);
  auto it = kinds.find(t);
  if (it != kinds.end()) return it->second;
  std::uint8_t k = 0;
  if (dynamic_cast<Graphic*>(&c)) k |= kGraphic;
  if (dynamic_cast<ScreenLayer*>(&c)) k |= kLayer;
  if (dynamic_cast<ScreenClip*>(&c)) k |= kClip;
  kinds.emplace(t, k);
  return k;
}

template <void (MouseHandler::*M)()>
void sendMouse(GameObject* o) {
  executeOn<MouseHandler>(o, [](MouseHandler& h) { (h.*M)(); });
}

}  // namespace

EventSystem::EventSystem() { g_current = this; }

EventSystem::~EventSystem() {
  if (g_current == this) g_current = nullptr;
}

EventSystem* EventSystem::current() { return g_current; }

EventSystem& addEventSystem(Engine& engine) {
  if (!engine.module<InputModule>()) engine.addModule(std::make_unique<InputModule>());
  if (auto* es = engine.module<EventSystem>()) return *es;
  return static_cast<EventSystem&>(engine.addModule(std::make_unique<EventSystem>()));
}

bool EventSystem::alive(GameObject* o) const {
  if (!o) return false;
  // the list of live objects is made when first needed in a frame
  std::uint64_t frame = Engine::exists() ? Engine::current().time().frameCount : 0;
  if (aliveFrame_ != frame) {
    aliveFrame_ = frame;
    alive_.clear();
    if (Engine::exists()) {
      for (const auto& obj : Engine::current().objects()) alive_.insert(obj.get());
    }
  }
  return alive_.count(o) > 0 && !o->destroyed();
}

EventSystem::Ref EventSystem::ref(GameObject* o) {
  if (!o) return {};
  alive(o);
  // handed to us live this frame, so known alive even if it came after the frame's list
  alive_.insert(o);
  return {o, o->instanceId()};
}

GameObject* EventSystem::get(const Ref& r) const {
  if (!r.object || !alive(r.object) || r.object->instanceId() != r.id) return nullptr;
  return r.object;
}

void EventSystem::beginFrame() { process(); }

// ---- the interface's raycast targets, in drawing order ----

void EventSystem::collect(GameObject& o, int layerOrder, int layerSeq, int clip, int& seq) {
  if (!o.activeSelf() || o.destroyed()) return;
  std::uint8_t all = 0;
  for (const auto& c : o.components()) all |= kindOf(*c);
  if (all & kLayer) {
    for (const auto& c : o.components()) {
      if (!c->enabled() || !(kindOf(*c) & kLayer)) continue;
      layerOrder = dynamic_cast<ScreenLayer*>(c.get())->screenSortingOrder();
      layerSeq = ++seq;
    }
  }
  if (all & kClip) {
    for (const auto& c : o.components()) {
      if (!c->enabled() || !(kindOf(*c) & kClip)) continue;
      ScreenRect r;
      if (dynamic_cast<ScreenClip*>(c.get())->clipRect(r)) {
        if (clip >= 0) {
          const Clip& p = clips_[static_cast<std::size_t>(clip)];
          r = ScreenRect::intersect(ScreenRect(p.x, p.y, p.w, p.h), r);
        }
        clips_.push_back({r.x, r.y, r.width, r.height});
        clip = static_cast<int>(clips_.size()) - 1;
      }
    }
  }
  if (all & kGraphic) {
    for (const auto& c : o.components()) {
      if (!c->enabled() || !(kindOf(*c) & kGraphic)) continue;
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (g->raycastTarget) targets_.push_back({layerOrder, layerSeq, clip, g});
    }
  }
  for (Transform* child : o.transform().children()) collect(child->gameObject(), layerOrder, layerSeq, clip, seq);
}

void EventSystem::ensureTargets() {
  std::uint64_t frame = Engine::exists() ? Engine::current().time().frameCount : 0;
  if (targetsFrame_ == frame) return;
  targetsFrame_ = frame;
  collectTargets();
}

void EventSystem::collectTargets() {
  targets_.clear();
  clips_.clear();
  if (!Engine::exists()) return;
  int seq = 0;
  for (const auto& o : Engine::current().objects()) {
    if (!o->parentObject()) collect(*o, 0, 0, -1, seq);
  }
  std::stable_sort(targets_.begin(), targets_.end(), [](const Target& a, const Target& b) {
    if (a.layerOrder != b.layerOrder) return a.layerOrder < b.layerOrder;
    return a.layerSeq < b.layerSeq;
  });
}

GameObject* EventSystem::topmost(Vec2 p) {
  ensureTargets();
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    if (it->clip >= 0) {
      const Clip& c = clips_[static_cast<std::size_t>(it->clip)];
      if (!(p.x >= c.x && p.x < c.x + c.w && p.y >= c.y && p.y < c.y + c.h)) continue;
    }
    if (it->graphic->hitTest(p)) return &it->graphic->gameObject();
  }
  return nullptr;
}

GameObject* EventSystem::interfaceObjectAt(Vec2 p) { return topmost(p); }

std::vector<GameObject*> EventSystem::interfaceObjectsAt(Vec2 p) {
  collectTargets();
  std::vector<GameObject*> out;
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    if (it->clip >= 0) {
      const Clip& c = clips_[static_cast<std::size_t>(it->clip)];
      if (!(p.x >= c.x && p.x < c.x + c.w && p.y >= c.y && p.y < c.y + c.h)) continue;
    }
    if (it->graphic->hitTest(p)) out.push_back(&it->graphic->gameObject());
  }
  return out;
}

// ---- selection ----

void EventSystem::setSelectedObject(GameObject* object) {
  GameObject* old = selectedObject();
  if (old == object) return;
  selected_ = ref(object);
  if (old) executeOn<DeselectHandler>(old, [](DeselectHandler& h) { h.onDeselect(); });
  if (object) executeOn<SelectHandler>(object, [](SelectHandler& h) { h.onSelect(); });
}

// ---- pointers on the interface ----

void EventSystem::hover(PointerState& s, GameObject* enter) {
  std::vector<GameObject*> chain;
  for (GameObject* o = enter; o; o = o->parentObject()) chain.push_back(o);
  std::vector<GameObject*> old;
  for (const Ref& r : s.hovered) {
    if (GameObject* o = get(r)) old.push_back(o);
  }
  for (GameObject* o : old) {
    if (std::find(chain.begin(), chain.end(), o) == chain.end()) {
      executeOn<PointerExitHandler>(o, [&](PointerExitHandler& h) { h.onPointerExit(s.data); });
    }
  }
  for (GameObject* o : chain) {
    if (std::find(old.begin(), old.end(), o) == old.end()) {
      executeOn<PointerEnterHandler>(o, [&](PointerEnterHandler& h) { h.onPointerEnter(s.data); });
    }
  }
  s.hovered.clear();
  for (GameObject* o : chain) s.hovered.push_back(ref(o));
  s.data.pointerEnter = enter;
}

void EventSystem::pressPointer(PointerState& s, GameObject* hit, double now) {
  PointerEventData& d = s.data;
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  d.used = false;
  d.pressPosition = d.position;
  hover(s, hit);

  // pressing elsewhere than the selected object takes the selection away
  GameObject* selectable = findHandler<SelectHandler>(hit);
  if (selectable != selectedObject()) setSelectedObject(selectable);

  GameObject* pressed = nullptr;
  for (GameObject* o = hit; o; o = o->parentObject()) {
    if (executeOn<PointerDownHandler>(o, [&](PointerDownHandler& h) { h.onPointerDown(d); })) {
      pressed = o;
      break;
    }
  }
  if (!pressed) pressed = findHandler<PointerClickHandler>(hit);
  LastPress& last = lastPress_[d.pointerId];
  d.clickCount = pressed && pressed == get(last.object) && now - last.time < multiClickTime ? last.count + 1 : 1;
  d.clickTime = now;
  last = {ref(pressed), now, d.clickCount};
  d.pointerPress = pressed;
  d.pointerDrag = findHandler<DragHandler>(hit);
  s.press = ref(d.pointerPress);
  s.drag = ref(d.pointerDrag);
  d.useDragThreshold = true;
  if (d.pointerDrag) {
    executeOn<InitializePotentialDragHandler>(d.pointerDrag,
                                              [&](InitializePotentialDragHandler& h) { h.onInitializePotentialDrag(d); });
  }
}

void EventSystem::movePointer(PointerState& s) {
  PointerEventData& d = s.data;
  d.pointerDrag = get(s.drag);
  d.pointerPress = get(s.press);
  if (!d.pointerDrag) return;
  bool begun = false;
  bool far = d.useDragThreshold ? Vec2::distance(d.pressPosition, d.position) >= dragThreshold : d.delta != Vec2{};
  if (!d.dragging && far) {
    executeOn<BeginDragHandler>(d.pointerDrag, [&](BeginDragHandler& h) { h.onBeginDrag(d); });
    d.dragging = true;
    begun = true;
  }
  if (!d.dragging) return;
  // a drag taken over by something else ends the press of what was pressed
  if (d.pointerPress && d.pointerPress != d.pointerDrag) {
    executeOn<PointerUpHandler>(d.pointerPress, [&](PointerUpHandler& h) { h.onPointerUp(d); });
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    s.press = {};
  }
  if (begun || d.delta != Vec2{}) {
    executeOn<DragHandler>(d.pointerDrag, [&](DragHandler& h) { h.onDrag(d); });
  }
}

void EventSystem::releasePointer(PointerState& s, GameObject* hit, bool canceled, bool keepHover) {
  PointerEventData& d = s.data;
  GameObject* press = get(s.press);
  if (press) executeOn<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.onPointerUp(d); });
  GameObject* clickTarget = findHandler<PointerClickHandler>(hit);
  if (press && !canceled && d.eligibleForClick && clickTarget == press) {
    executeOn<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.onPointerClick(d); });
  }
  if (GameObject* drag = get(s.drag); d.dragging && drag) {
    d.pointerDrag = drag;
    executeOn<EndDragHandler>(drag, [&](EndDragHandler& h) { h.onEndDrag(d); });
  }
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.pointerDrag = nullptr;
  s.press = s.drag = {};
  d.dragging = false;
  if (keepHover) {
    // the mouse goes on hovering where its button went up
    mouse_.hovered = std::move(s.hovered);
    mouse_.data.pointerEnter = s.data.pointerEnter;
    s.hovered.clear();
    s.data.pointerEnter = nullptr;
  } else {
    hover(s, nullptr);
  }
}

// ---- the frame ----

void EventSystem::process() {
  std::uint64_t frame = Engine::exists() ? Engine::current().time().frameCount : 0;
  if (frame == frame_) return;
  frame_ = frame;
  InputModule* input = InputModule::current();
  if (input) input->updateFrame();

  // the targets are gathered when a pointer first needs them this frame
  targetsFrame_ = ~std::uint64_t{0};
  double now = Engine::exists() ? Engine::current().time().unscaledTime : 0.0;

  const std::vector<Touch>& touches = Input::touches();
  // pointers whose touch is gone without an end (the module was replaced) are let go
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool present = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == it->first; });
    if (!present) {
      if (!it->second.released) releasePointer(it->second, nullptr, true, false);
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }

  bool mouse = input && input->mousePresent();
  for (const Touch& t : touches) {
    PointerState& s = pointers_[t.fingerId];
    // the mouse's button: the same pointer that was hovering
    bool mousePointer = mouse && t.fingerId == 0;
    if (mousePointer && t.phase == TouchPhase::Began) {
      s.hovered = std::move(mouse_.hovered);
      mouse_.hovered.clear();
    }
    s.data.pointerId = t.fingerId;
    s.data.position = t.position;
    s.data.delta = t.deltaPosition;
    GameObject* hit = topmost(t.position);
    s.data.pointerCurrentRaycast = hit;
    s.overInterface = hit != nullptr;
    if (t.phase == TouchPhase::Began) {
      s.released = false;
      s.takenByInterface = hit != nullptr;
      pressPointer(s, hit, now);
    } else {
      hover(s, hit);
      movePointer(s);
    }
    if (t.ended()) {
      releasePointer(s, hit, t.phase == TouchPhase::Canceled, mousePointer);
      // kept until the next frame, so this frame's behaviours can still ask about it
      s.released = true;
    }
  }

  // the mouse hovering with no button held
  bool hovering = mouse && !Input::touchById(0);
  Vec2 mp = Input::mousePosition().xy();
  GameObject* mouseHit = hovering ? topmost(mp) : nullptr;
  mouseOverInterface_ = mouseHit != nullptr;
  if (hovering) {
    mouse_.data.pointerId = -1;
    mouse_.data.position = mp;
    hover(mouse_, mouseHit);
  }
  Vec2 wheel = Input::mouseScrollDelta();
  if (wheel != Vec2{} && input && input->mousePresent()) {
    GameObject* under = Input::touchById(0) ? topmost(Input::touchById(0)->position) : mouseHit;
    if (GameObject* target = findHandler<ScrollHandler>(under)) {
      PointerEventData d = mouse_.data;
      d.scrollDelta = wheel;
      executeOn<ScrollHandler>(target, [&](ScrollHandler& h) { h.onScroll(d); });
    }
  }

  if (sendWorldEvents) processWorld(pointers_);
}

// ---- the world ----

GameObject* EventSystem::pickWorld(Vec2 p) const {
  if (picker_) return picker_(p);
  if (!Engine::exists()) return nullptr;
  Camera* cam = Camera::main();
  Physics* physics = Engine::current().module<Physics>();
  if (!cam || !physics) return nullptr;
  Ray ray = cam->screenPointToRay({p.x, p.y, 0});
  RaycastHit hit;
  if (!physics->raycast(ray.origin, ray.direction, hit, 1e6f, pickMask)) return nullptr;
  return hit.collider ? &hit.collider->gameObject() : hit.object;
}

void EventSystem::processWorld(const std::map<int, PointerState>& pointers) {
  const Touch* primary = Input::touchById(0);
  InputModule* input = InputModule::current();
  bool present = primary || (input && input->mousePresent());
  Vec2 p = primary ? primary->position : Input::mousePosition().xy();
  auto state = pointers.find(0);
  bool taken = primary && state != pointers.end() && state->second.takenByInterface;
  bool overInterface = primary ? (state != pointers.end() && state->second.overInterface) : mouseOverInterface_;
  GameObject* hit = present && !taken && !overInterface ? pickWorld(p) : nullptr;
  if (hit && !alive(hit)) hit = nullptr;

  GameObject* pressed = get(worldPress_);
  if (primary && primary->phase == TouchPhase::Began) {
    worldPressActive_ = !taken;
    pressed = worldPressActive_ ? hit : nullptr;
    worldPress_ = ref(pressed);
    if (pressed) sendMouse<&MouseHandler::onMouseDown>(pressed);
  } else if (primary && primary->ended()) {
    if (pressed) {
      sendMouse<&MouseHandler::onMouseUp>(pressed);
      if (hit == pressed && primary->phase == TouchPhase::Ended) sendMouse<&MouseHandler::onMouseUpAsButton>(pressed);
    }
    worldPress_ = {};
    worldPressActive_ = false;
  } else if (primary && pressed) {
    sendMouse<&MouseHandler::onMouseDrag>(pressed);
  }

  // a finger that lifts leaves nothing under it; a mouse stays where it is
  if (primary && primary->ended() && !(input && input->mousePresent())) hit = nullptr;
  GameObject* old = get(worldHover_);
  if (hit != old) {
    if (old) sendMouse<&MouseHandler::onMouseExit>(old);
    worldHover_ = ref(hit);
    if (hit) sendMouse<&MouseHandler::onMouseEnter>(hit);
  }
  if (GameObject* over = get(worldHover_)) sendMouse<&MouseHandler::onMouseOver>(over);
}

// ---- queries ----

bool EventSystem::isPointerOverInterface(int fingerId) const {
  if (fingerId < 0) {
    if (auto it = pointers_.find(0); it != pointers_.end()) return it->second.overInterface;
    return mouseOverInterface_;
  }
  auto it = pointers_.find(fingerId);
  return it != pointers_.end() && it->second.overInterface;
}

bool EventSystem::pointerTakenByInterface(int fingerId) const {
  auto it = pointers_.find(fingerId);
  return it != pointers_.end() && it->second.takenByInterface;
}

}  // namespace rt
