#pragma once
// The engine: owns every object, runs the frame loop, schedules routines,
// delayed calls and destruction, and loads scenes by name.
//
// One frame, in order:
//   modules' beginFrame (input), pause/resume calls, start calls,
//   for each physics step due: fixedUpdate, the physics step with its
//     contact and trigger calls, routines waiting for the physics step,
//   update, delayed calls, routines, lateUpdate,
//   modules' render, routines waiting for the end of the frame,
//   destruction and scene loads, modules' endFrame.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/behaviour.h"
#include "runtime/clock.h"
#include "runtime/game_object.h"

namespace rt {

class ComponentRegistry;

/// A service that takes part in the frame: input, physics, rendering, audio.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  /// Before anything else in the frame (poll input here).
  virtual void beginFrame() {}
  /// Advance the simulation by one physics step and deliver its contacts.
  virtual void physicsStep(float /*dt*/) {}
  /// Draw the frame.
  virtual void render() {}
  /// After destruction and scene loads.
  virtual void endFrame() {}
  /// The object is about to be deleted (its components' onDestroy calls are
  /// done). Modules holding pointers into it let go here.
  virtual void objectDestroyed(GameObject& /*object*/) {}
  /// The component is about to be deleted, alone or with its object.
  virtual void componentDestroyed(Component& /*component*/) {}
};

struct EngineConfig {
  /// Defaults to a simulated clock at 60 frames per second.
  std::unique_ptr<Clock> clock;
  /// Seconds per physics step.
  float fixedDeltaTime = 1.0f / 120.0f;
  /// A frame never counts for more than this, so a stall does not run away.
  float maximumDeltaTime = 1.0f / 3.0f;
  /// Where scenes, templates and other assets are found.
  std::filesystem::path assetRoot;
};

struct TimeState {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  double time = 0;
  double unscaledTime = 0;
  double fixedTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 1.0f / 120.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  std::uint64_t frameCount = 0;
  std::uint64_t physicsSteps = 0;
  bool inFixedStep = false;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The live engine; there is one at a time.
  static Engine& current();
  static bool exists();

  // ---- objects ----
  /// Creates an active object (a root, or a child of parent).
  GameObject& createObject(std::string name, Transform* parent = nullptr);
  /// Destroys the object and its children at the end of the frame (or after the delay).
  void destroy(GameObject& object, float delaySeconds = 0);
  void destroy(Component& component);
  /// Keeps the object's root and everything under it when another scene loads.
  void dontDestroyOnLoad(GameObject& object);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType() const {
    for (auto& o : objects_) {
      if (!o->destroyed() && o->activeInHierarchy()) {
        if (T* t = o->getComponent<T>()) return t;
      }
    }
    return nullptr;
  }

  /// Objects created between these two calls get no lifecycle calls until
  /// commit; discard deletes them as if they never were. Scene loads use it so
  /// a scene is never half-loaded and every object exists before any awake.
  void beginBatch();
  void commitBatch();
  void discardBatch();

  // ---- scenes ----
  using SceneBuilder = std::function<void(Engine&)>;
  /// A scene made by code (tests, tools). Scenes without one are read from
  /// the asset folder's scenes/<name>.json.
  void registerScene(std::string name, SceneBuilder builder);
  /// Loads the scene at the end of this frame.
  void loadScene(std::string name);
  /// Loads the scene now (start-up); false, with the reason logged, if it cannot.
  bool loadSceneNow(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_; }

  /// A scene or template document that came from memory (a scene bundle)
  /// rather than the asset folder: scenes and templates of that asset path
  /// ("scenes/Menu.json", "templates/ball.json") are read from here first.
  void mountDocument(std::string assetPath, nlohmann::json document);
  /// The mounted document of that asset path, or null.
  const nlohmann::json* mountedDocument(std::string_view assetPath) const;
  ComponentRegistry& registry() { return *registry_; }
  const std::filesystem::path& assetRoot() const { return assetRoot_; }

  // ---- frames ----
  void runFrame();
  void runFrames(std::uint64_t count);
  /// Runs frames until quit is requested.
  void run();
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  /// The application goes to the background or comes back; the calls follow next frame.
  void setApplicationPaused(bool paused);

  // ---- modules ----
  EngineModule& addModule(std::unique_ptr<EngineModule> module);
  /// The first module of type T, or null. Looked up on hot paths (every ball
  /// asks for the physics each step), so each type's answer is remembered.
  template <class T>
  T* module() const {
    for (auto& [type, found] : moduleLookups_)
      if (type == &typeid(T)) return static_cast<T*>(found);
    T* t = nullptr;
    for (auto& m : modules_) {
      if ((t = dynamic_cast<T*>(m.get()))) break;
    }
    moduleLookups_.emplace_back(&typeid(T), t);
    return t;
  }

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  Clock& clock() { return *clock_; }

  // ---- contact delivery, used by the physics ----
  enum class ContactPhase { Enter, Stay, Exit };
  /// Calls the contact method on every active, enabled behaviour of the object.
  static void sendCollision(GameObject& target, ContactPhase phase, const Collision& c);
  static void sendTrigger(GameObject& target, ContactPhase phase, Collider& other);
  static void sendTrigger2D(GameObject& target, ContactPhase phase, Collider2D& other);

  // ---- used by components and routines ----
  RoutineId startRoutine(Behaviour& owner, Routine routine);
  void stopRoutine(RoutineId id);
  void stopRoutinesOf(const Behaviour& owner);
  bool routineRunning(RoutineId id) const;
  void scheduleInvoke(Behaviour& owner, const Behaviour::InvokeKey& key, std::function<void()> call,
                      float delay, float rate);
  void cancelInvokes(const Behaviour& owner, const Behaviour::InvokeKey* key);
  bool hasInvoke(const Behaviour& owner, const Behaviour::InvokeKey* key) const;

 private:
  friend class GameObject;
  friend class Component;

  struct RoutineEntry;
  struct InvokeEntry;
  struct DelayedDestroy { GameObject* object; double due; };

  static GameObject* findIn(const std::vector<std::unique_ptr<GameObject>>& objects, std::string_view nameOrPath);

  // lifecycle plumbing
  bool batching() const { return batchDepth_ > 0; }
  void componentAttached(Component& c);
  void deliverEnable(Component& c);
  void deliverDisable(Component& c);
  void queueStart(Component& c);
  void runStarts();
  void addToLists(Behaviour& b);
  void removeFromLists(Behaviour& b);
  void compactLists();
  void awakeAndEnable(GameObject& o);

  // frame phases
  void fixedStep();
  void runInvokes();
  void resumeRoutines(int phase);
  void resumeEntry(std::size_t index);
  void finishRoutine(std::size_t index);
  void processDestroys();
  void destroyNow(std::vector<GameObject*>& doomed);
  void deliverPause();

  std::unique_ptr<Clock> clock_;
  TimeState time_;
  double lastClock_ = 0;
  std::filesystem::path assetRoot_;
  std::unique_ptr<ComponentRegistry> registry_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> batch_;
  int batchDepth_ = 0;
  std::vector<Component*> startQueue_;
  std::vector<Behaviour*> updateList_, fixedList_, lateList_;
  bool listsDirty_ = false;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::uint64_t nextRoutineId_ = 1;
  bool inEndOfFrame_ = false;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;

  std::vector<std::pair<std::string, SceneBuilder>> sceneBuilders_;
  std::map<std::string, nlohmann::json, std::less<>> mounted_;
  std::string activeScene_;
  std::string pendingScene_;
  bool hasPendingScene_ = false;

  int pendingPause_ = -1;  // -1 none, 0 resume, 1 pause
  bool quit_ = false;
  // type -> module (or null), for module<T>(); cleared whenever modules change
  mutable std::vector<std::pair<const std::type_info*, void*>> moduleLookups_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
};

/// Shorthands for the live engine.
inline void destroy(GameObject& o, float delay = 0) { Engine::current().destroy(o, delay); }
inline void dontDestroyOnLoad(GameObject& o) { Engine::current().dontDestroyOnLoad(o); }

}  // namespace rt
