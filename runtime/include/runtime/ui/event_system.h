#pragma once
// Routes each touch: the interface first, then the world.
//
// At the start of every frame (after the input state is built) each touch is
// tested against the interface's raycast targets (Images with raycastTarget,
// inside their clip rectangles) from the top-most down: canvases in their
// drawing order (sorting order, then order met in the scene), and inside a
// canvas later siblings and children over earlier ones, exactly as they are
// drawn. The top-most target blocks everything under it, the world included;
// its object and parents get the pointer calls (event_handlers.h): enter,
// exit, down, up, click (released over the pressed object), the drag calls
// once the pointer moved dragThreshold pixels, scroll.
//
// A touch that began outside the interface goes to the world: the mouse (or
// the first finger) is picked with a ray from the main camera and the
// physics' ray cast, and the picked object's MouseHandler components get
// their calls (mouse_handler.h). A touch that began on the interface stays
// the interface's until it ends.

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_set>
#include <vector>

#include "runtime/engine.h"
#include "runtime/ui/event_handlers.h"

namespace rt {

class Graphic;

class EventSystem : public EngineModule {
 public:
  EventSystem();
  ~EventSystem() override;
  static EventSystem* current();

  /// Pixels a pressed pointer must move before a drag begins.
  float dragThreshold = 10;
  /// Seconds within which a second click counts as a double click.
  float multiClickTime = 0.3f;
  /// Layers the world pick sees (all but layer 2).
  std::uint32_t pickMask = ~(std::uint32_t{1} << 2);
  /// The world gets touches the interface did not take.
  bool sendWorldEvents = true;

  void beginFrame() override;
  /// Routes this frame's touches (once per frame; later calls do nothing).
  void process();

  /// True when the pointer is over an interface raycast target this frame.
  /// fingerId -1 asks about the mouse, or the first finger while one is down.
  bool isPointerOverInterface(int fingerId = -1) const;
  /// True when the touch began on the interface (it stays the interface's).
  bool pointerTakenByInterface(int fingerId) const;
  /// The top-most interface raycast target under the screen point, or null.
  GameObject* interfaceObjectAt(Vec2 screenPoint);
  /// The world object the pointer is over now, or null.
  GameObject* worldObjectUnderPointer() const { return get(worldHover_); }
  /// The world object of the press in progress, or null.
  GameObject* worldPressedObject() const { return get(worldPress_); }

  GameObject* selectedObject() const { return get(selected_); }
  /// Selects the object (input fields take keyboard focus); null clears.
  void setSelectedObject(GameObject* object);

  /// How a screen point finds a world object; the default casts a ray from
  /// the main camera through the physics.
  using WorldPicker = std::function<GameObject*(Vec2 screenPoint)>;
  void setWorldPicker(WorldPicker picker) { picker_ = std::move(picker); }
  GameObject* pickWorld(Vec2 screenPoint) const;

  /// Interface targets top-most first, for tests and tools.
  std::vector<GameObject*> interfaceObjectsAt(Vec2 screenPoint);

 private:
  struct Target {
    int layerOrder;
    int layerSeq;
    int clip;
    Graphic* graphic;
  };
  // An object remembered across frames: its pointer is used only while the
  // object with that instance id is still alive.
  struct Ref {
    GameObject* object = nullptr;
    std::uint64_t id = 0;
  };
  struct PointerState {
    PointerEventData data;
    std::vector<Ref> hovered;
    Ref press, drag;
    bool takenByInterface = false;
    bool overInterface = false;
    bool released = false;
  };

  void collectTargets();
  void ensureTargets();
  void collect(GameObject& o, int layerOrder, int layerSeq, int clip, int& seq);
  GameObject* topmost(Vec2 p);
  void pressPointer(PointerState& s, GameObject* hit, double now);
  void movePointer(PointerState& s);
  void releasePointer(PointerState& s, GameObject* hit, bool canceled, bool keepHover);
  void hover(PointerState& s, GameObject* enter);
  void processWorld(const std::map<int, PointerState>& pointers);
  Ref ref(GameObject* o);
  GameObject* get(const Ref& r) const;
  bool alive(GameObject* o) const;

  std::uint64_t frame_ = ~std::uint64_t{0};
  std::vector<Target> targets_;
  std::uint64_t targetsFrame_ = ~std::uint64_t{0};
  struct Clip {
    float x, y, w, h;
  };
  std::vector<Clip> clips_;
  mutable std::unordered_set<GameObject*> alive_;
  mutable std::uint64_t aliveFrame_ = ~std::uint64_t{0};
  std::map<int, PointerState> pointers_;
  PointerState mouse_;
  bool mouseOverInterface_ = false;
  struct LastPress {
    Ref object;
    double time = -1e9;
    int count = 0;
  };
  std::map<int, LastPress> lastPress_;

  Ref selected_, worldHover_, worldPress_;
  bool worldPressActive_ = false;
  WorldPicker picker_;
};

/// Adds the input module and the event system to the engine (each once).
EventSystem& addEventSystem(Engine& engine);

/// Calls f on every active, enabled component of the object that implements H.
template <class H, class F>
bool executeOn(GameObject* object, F&& f);
/// The object or the nearest parent with an active, enabled H; null when none.
template <class H>
GameObject* findHandler(GameObject* object);

}  // namespace rt

#include "runtime/game_object.h"

namespace rt {

template <class H, class F>
bool executeOn(GameObject* object, F&& f) {
  if (!object || object->destroyed() || !object->activeInHierarchy()) return false;
  std::vector<H*> handlers;
  for (const auto& c : object->components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c.get())) handlers.push_back(h);
  }
  for (H* h : handlers) f(*h);
  return !handlers.empty();
}

template <class H>
GameObject* findHandler(GameObject* object) {
  for (GameObject* o = object; o; o = o->parentObject()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
    }
  }
  return nullptr;
}

}  // namespace rt
