#include "runtime/engine.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "runtime/component_registry.h"
#include "runtime/log.h"
#include "runtime/scene_document.h"

namespace rt {

namespace {
Engine* gCurrent = nullptr;

enum RoutinePhase { kPhaseFixed, kPhaseFrame, kPhaseEndOfFrame };

// times within a microsecond count as reached, so float delays and summed
// frame times do not slip a frame
constexpr double kTimeEpsilon = 1e-6;

// The enabled behaviours of an object, gathered before any of them is called
// (a call may add or remove components). Contacts arrive every physics step,
// so the usual handful lives inline instead of on the heap.
class DeliveredBehaviours {
 public:
  explicit DeliveredBehaviours(const std::vector<std::unique_ptr<Component>>& components) {
    for (auto& c : components) {
      Behaviour* b = c->asBehaviour();
      if (!b || !c->enableDelivered()) continue;
      if (count_ < inline_.size()) inline_[count_++] = b;
      else more_.push_back(b);
    }
  }
  template <class F>
  void each(F&& f) const {
    for (std::size_t i = 0; i < count_; ++i) f(inline_[i]);
    for (Behaviour* b : more_) f(b);
  }

 private:
  std::array<Behaviour*, 8> inline_{};
  std::size_t count_ = 0;
  std::vector<Behaviour*> more_;
};

}  // namespace

struct Engine::RoutineEntry {
  std::uint64_t id;
  Routine::Handle handle;
  Behaviour* owner;
  bool running = false;
  bool stopRequested = false;
  bool dead = false;
};

struct Engine::InvokeEntry {
  Behaviour* owner;
  Behaviour::InvokeKey key;
  std::function<void()> call;
  double due;
  float rate;
  bool dead = false;
};

Engine::Engine(EngineConfig config)
    : clock_(config.clock ? std::move(config.clock) : std::make_unique<SimulatedClock>()),
      assetRoot_(std::move(config.assetRoot)),
      registry_(std::make_unique<ComponentRegistry>()) {
  assert(!gCurrent && "one engine at a time");
  gCurrent = this;
  time_.fixedDeltaTime = config.fixedDeltaTime;
  time_.maximumDeltaTime = config.maximumDeltaTime;
  lastClock_ = clock_->now();
}

Engine::~Engine() {
  std::vector<GameObject*> all;
  for (auto& o : objects_) {
    if (!o->parentObject()) all.push_back(o.get());
  }
  destroyNow(all);
  for (auto& r : routines_) {
    if (r->handle) r->handle.destroy();
  }
  routines_.clear();
  batch_.clear();
  // modules go last; one that asks for another while they go finds none
  // (and no remembered lookup points at one already gone)
  auto modules = std::move(modules_);
  modules_.clear();
  moduleLookups_.clear();
  modules.clear();
  moduleLookups_.clear();
  gCurrent = nullptr;
}

Engine& Engine::current() {
  assert(gCurrent && "no engine");
  return *gCurrent;
}

bool Engine::exists() { return gCurrent != nullptr; }

// ---------------------------------------------------------------- objects

GameObject& Engine::createObject(std::string name, Transform* parent) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *object;
  (batching() ? batch_ : objects_).push_back(std::move(object));
  if (parent) ref.transform().setParent(parent, false);
  return ref;
}

void Engine::componentAttached(Component& c) {
  if (batching()) return;
  GameObject& o = c.gameObject();
  if (o.destroyed() || !o.activeInHierarchy()) return;
  c.awoken_ = true;
  c.awake();
  if (c.enabled_ && !c.enableDelivered_ && o.activeInHierarchy()) deliverEnable(c);
}

void Engine::deliverEnable(Component& c) {
  c.enableDelivered_ = true;
  c.onEnable();
  if (!c.started_) {
    queueStart(c);
  } else if (auto* b = c.asBehaviour()) {
    addToLists(*b);
  }
}

void Engine::deliverDisable(Component& c) {
  c.enableDelivered_ = false;
  if (auto* b = c.asBehaviour()) removeFromLists(*b);
  c.onDisable();
}

void Engine::queueStart(Component& c) {
  if (c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

void Engine::runStarts() {
  // start calls may enable more components; those join the queue and run here too
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c) continue;
    if (c->gameObject().destroyed()) {
      startQueue_[i] = nullptr;
      continue;
    }
    if (!c->enableDelivered_) continue;  // waits until it is enabled again
    startQueue_[i] = nullptr;
    c->startQueued_ = false;
    c->started_ = true;
    c->start();
    if (auto* b = c->asBehaviour(); b && c->enableDelivered_) addToLists(*b);
  }
  std::erase(startQueue_, nullptr);
}

void Engine::addToLists(Behaviour& b) {
  auto add = [](std::vector<Behaviour*>& list, int& slot, bool uses, Behaviour* p) {
    if (uses && slot < 0) {
      slot = static_cast<int>(list.size());
      list.push_back(p);
    }
  };
  add(updateList_, b.updateSlot_, b.usesUpdate_, &b);
  add(fixedList_, b.fixedSlot_, b.usesFixedUpdate_, &b);
  add(lateList_, b.lateSlot_, b.usesLateUpdate_, &b);
}

void Engine::removeFromLists(Behaviour& b) {
  auto remove = [this](std::vector<Behaviour*>& list, int& slot) {
    if (slot >= 0) {
      list[static_cast<std::size_t>(slot)] = nullptr;
      slot = -1;
      listsDirty_ = true;
    }
  };
  remove(updateList_, b.updateSlot_);
  remove(fixedList_, b.fixedSlot_);
  remove(lateList_, b.lateSlot_);
}

void Engine::compactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  auto compact = [](std::vector<Behaviour*>& list, int Behaviour::*slot) {
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->*slot = static_cast<int>(i);
  };
  compact(updateList_, &Behaviour::updateSlot_);
  compact(fixedList_, &Behaviour::fixedSlot_);
  compact(lateList_, &Behaviour::lateSlot_);
}

void Engine::awakeAndEnable(GameObject& o) {
  if (o.destroyed() || !o.activeInHierarchy()) return;
  for (auto& c : o.components_) {
    if (!c->awoken_) {
      c->awoken_ = true;
      c->awake();
    }
  }
  for (auto& c : o.components_) {
    if (c->enabled_ && !c->enableDelivered_ && o.activeInHierarchy()) deliverEnable(*c);
  }
}

void Engine::beginBatch() { ++batchDepth_; }

void Engine::commitBatch() {
  assert(batchDepth_ > 0);
  if (--batchDepth_ > 0) return;
  std::vector<std::unique_ptr<GameObject>> made = std::move(batch_);
  batch_.clear();
  std::vector<GameObject*> order;
  for (auto& o : made) {
    order.push_back(o.get());
    objects_.push_back(std::move(o));
  }
  // every object exists before the first awake
  for (GameObject* o : order) awakeAndEnable(*o);
}

void Engine::discardBatch() {
  assert(batchDepth_ > 0);
  if (--batchDepth_ > 0) return;
  // nothing was awoken: unlink from live parents, then delete children first
  for (auto& o : batch_) {
    Transform* p = o->transform().parent();
    if (p && std::none_of(batch_.begin(), batch_.end(), [&](auto& b) { return &b->transform() == p; })) {
      o->transform().detachFromParent();
    }
  }
  while (!batch_.empty()) {
    GameObject& o = *batch_.back();
    for (auto& m : modules_) {
      for (auto& c : o.components_) m->componentDestroyed(*c);
      m->objectDestroyed(o);
    }
    o.transform().detachFromParent();
    batch_.pop_back();
  }
}

void Engine::destroy(GameObject& object, float delaySeconds) {
  if (delaySeconds > 0) {
    delayedDestroys_.push_back({&object, time_.time + delaySeconds});
    return;
  }
  if (object.destroyed_) return;
  object.destroyed_ = true;
  destroyQueue_.push_back(&object);
  // a doomed object takes no more frame calls, so the loops need not ask
  std::function<void(GameObject&)> leaveLists = [&](GameObject& o) {
    for (auto& c : o.components_) {
      if (auto* b = c->asBehaviour()) removeFromLists(*b);
    }
    for (Transform* child : o.transform().children()) leaveLists(child->gameObject());
  };
  leaveLists(object);
}

void Engine::destroy(Component& component) {
  if (std::find(componentDestroyQueue_.begin(), componentDestroyQueue_.end(), &component) ==
      componentDestroyQueue_.end()) {
    componentDestroyQueue_.push_back(&component);
  }
}

void Engine::dontDestroyOnLoad(GameObject& object) {
  GameObject* root = &object;
  while (root->parentObject()) root = root->parentObject();
  root->keepOnLoad_ = true;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
  if (GameObject* o = findIn(objects_, nameOrPath)) return o;
  // a scene being built can look up its own objects
  return batching() ? findIn(batch_, nameOrPath) : nullptr;
}

GameObject* Engine::findIn(const std::vector<std::unique_ptr<GameObject>>& objects, std::string_view nameOrPath) {
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view path = nameOrPath;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (auto& o : objects) {
      if (o->destroyed_ || o->parentObject() || o->name() != rootName) continue;
      if (slash == std::string_view::npos) return o.get();
      if (Transform* t = o->transform().find(path.substr(slash + 1))) {
        if (t->gameObject().activeInHierarchy()) return &t->gameObject();
      }
    }
    return nullptr;
  }
  for (auto& o : objects) {
    if (!o->destroyed_ && o->name() == nameOrPath && o->activeInHierarchy()) return o.get();
  }
  return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  auto all = findAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
  Tag t = Tag::of(tag);
  std::vector<GameObject*> out;
  for (auto* list : {&objects_, &batch_}) {
    for (auto& o : *list) {
      if (!o->destroyed_ && o->tag() == t && o->activeInHierarchy()) out.push_back(o.get());
    }
  }
  return out;
}

void Engine::processDestroys() {
  for (auto& d : delayedDestroys_) {
    if (d.object && d.due <= time_.time) {
      destroy(*d.object);
      d.object = nullptr;
    }
  }
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return d.object == nullptr; });

  for (std::size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
    Component* c = componentDestroyQueue_[i];
    GameObject& o = c->gameObject();
    if (o.destroyed_) continue;  // goes with its object
    if (c->enableDelivered_) deliverDisable(*c);
    if (auto* b = c->asBehaviour()) {
      stopRoutinesOf(*b);
      cancelInvokes(*b, nullptr);
    }
    if (c->awoken_) c->onDestroy();
    std::erase(startQueue_, c);
    for (auto& m : modules_) m->componentDestroyed(*c);
    std::erase_if(o.components_, [c](auto& p) { return p.get() == c; });
  }
  componentDestroyQueue_.clear();

  while (!destroyQueue_.empty()) {
    std::vector<GameObject*> doomed = std::move(destroyQueue_);
    destroyQueue_.clear();
    destroyNow(doomed);
  }
}

void Engine::destroyNow(std::vector<GameObject*>& doomed) {
  // take in every descendant, parents before children
  std::vector<GameObject*> all;
  std::function<void(GameObject*)> collect = [&](GameObject* o) {
    if (std::find(all.begin(), all.end(), o) != all.end()) return;
    all.push_back(o);
    for (Transform* c : o->transform().children()) collect(&c->gameObject());
  };
  for (GameObject* o : doomed) collect(o);
  for (GameObject* o : all) o->destroyed_ = true;

  for (GameObject* o : all) {
    for (auto& c : o->components_) {
      if (c->enableDelivered_) deliverDisable(*c);
    }
  }
  for (GameObject* o : all) {
    for (auto& c : o->components_) {
      if (auto* b = c->asBehaviour()) {
        stopRoutinesOf(*b);
        cancelInvokes(*b, nullptr);
      }
      if (c->awoken_) c->onDestroy();
      std::erase(startQueue_, c.get());
    }
  }
  for (GameObject* o : all) {
    std::erase_if(delayedDestroys_, [o](const DelayedDestroy& d) { return d.object == o; });
    for (auto& m : modules_) {
      for (auto& c : o->components_) m->componentDestroyed(*c);
      m->objectDestroyed(*o);
    }
  }
  // delete children first so each parent unlinks cleanly
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    GameObject* o = *it;
    o->transform().detachFromParent();
    auto pos = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
    if (pos != objects_.end()) objects_.erase(pos);
  }
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(std::string name, SceneBuilder builder) {
  for (auto& [n, b] : sceneBuilders_) {
    if (n == name) { b = std::move(builder); return; }
  }
  sceneBuilders_.emplace_back(std::move(name), std::move(builder));
}

void Engine::loadScene(std::string name) {
  pendingScene_ = std::move(name);
  hasPendingScene_ = true;
}

void Engine::mountDocument(std::string assetPath, nlohmann::json document) {
  mounted_[std::move(assetPath)] = std::move(document);
}

const nlohmann::json* Engine::mountedDocument(std::string_view assetPath) const {
  auto it = mounted_.find(assetPath);
  return it == mounted_.end() ? nullptr : &it->second;
}

bool Engine::loadSceneNow(const std::string& name) {
  const SceneBuilder* builder = nullptr;
  for (auto& [n, b] : sceneBuilders_) {
    if (n == name) builder = &b;
  }
  std::filesystem::path file = assetRoot_ / "scenes" / (name + ".json");
  const nlohmann::json* mounted = builder ? nullptr : mountedDocument("scenes/" + name + ".json");
  if (!builder && !mounted && !std::filesystem::exists(file)) {
    log::error("scene '{}' not found: no scene of that name is registered and {} does not exist", name,
               file.string());
    return false;
  }
  beginBatch();
  if (builder) {
    (*builder)(*this);
  } else if (mounted) {
    DocumentResult r = buildDocument(*this, *mounted, "scenes/" + name + ".json");
    if (!r) {
      discardBatch();
      log::error("scene '{}' not loaded: {}", name, r.error);
      return false;
    }
  } else {
    DocumentResult r = loadDocumentFile(*this, file);
    if (!r) {
      discardBatch();
      log::error("scene '{}' not loaded: {}", name, r.error);
      return false;
    }
  }
  // the new scene is complete: now the old one goes
  std::vector<GameObject*> old;
  for (auto& o : objects_) {
    if (!o->parentObject() && !o->keepOnLoad_) old.push_back(o.get());
  }
  destroyNow(old);
  activeScene_ = name;
  commitBatch();
  return true;
}

// ---------------------------------------------------------------- frames

void Engine::setApplicationPaused(bool paused) { pendingPause_ = paused ? 1 : 0; }

void Engine::deliverPause() {
  if (pendingPause_ < 0) return;
  bool paused = pendingPause_ == 1;
  pendingPause_ = -1;
  std::vector<Behaviour*> targets;
  for (auto& o : objects_) {
    if (o->destroyed_ || !o->activeInHierarchy()) continue;
    for (auto& c : o->components_) {
      if (auto* b = c->asBehaviour(); b && b->enableDelivered_) targets.push_back(b);
    }
  }
  for (Behaviour* b : targets) {
    if (!b->gameObject().destroyed_) b->onApplicationPause(paused);
  }
}

void Engine::runFrame() {
  clock_->advanceFrame();
  double now = clock_->now();
  double raw = std::clamp(now - lastClock_, 0.0, static_cast<double>(time_.maximumDeltaTime));
  lastClock_ = now;
  ++time_.frameCount;
  time_.unscaledDeltaTime = static_cast<float>(raw);
  time_.unscaledTime += raw;
  time_.deltaTime = static_cast<float>(raw * time_.timeScale);
  time_.time += time_.deltaTime;

  for (auto& m : modules_) m->beginFrame();
  deliverPause();
  runStarts();

  // physics steps due by now; the epsilon keeps float drift from skipping one
  while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + kTimeEpsilon) fixedStep();

  for (std::size_t i = 0, n = updateList_.size(); i < n; ++i) {
    Behaviour* b = updateList_[i];
    if (b) {
      b->update();
      if (!b->usesUpdate_ && b->updateSlot_ >= 0) {
        updateList_[static_cast<std::size_t>(b->updateSlot_)] = nullptr;
        b->updateSlot_ = -1;
        listsDirty_ = true;
      }
    }
  }
  runInvokes();
  resumeRoutines(kPhaseFrame);
  for (std::size_t i = 0, n = lateList_.size(); i < n; ++i) {
    Behaviour* b = lateList_[i];
    if (b) {
      b->lateUpdate();
      if (!b->usesLateUpdate_ && b->lateSlot_ >= 0) {
        lateList_[static_cast<std::size_t>(b->lateSlot_)] = nullptr;
        b->lateSlot_ = -1;
        listsDirty_ = true;
      }
    }
  }

  for (auto& m : modules_) m->render();
  inEndOfFrame_ = true;
  resumeRoutines(kPhaseEndOfFrame);
  inEndOfFrame_ = false;

  processDestroys();
  if (hasPendingScene_) {
    hasPendingScene_ = false;
    loadSceneNow(pendingScene_);
  }
  compactLists();
  std::erase_if(routines_, [](auto& r) { return r->dead; });
  std::erase_if(invokes_, [](auto& e) { return e->dead; });
  for (auto& m : modules_) m->endFrame();
}

void Engine::fixedStep() {
  time_.inFixedStep = true;
  time_.fixedTime += time_.fixedDeltaTime;
  for (std::size_t i = 0, n = fixedList_.size(); i < n; ++i) {
    Behaviour* b = fixedList_[i];
    if (b) {
      b->fixedUpdate();
      if (!b->usesFixedUpdate_ && b->fixedSlot_ >= 0) {
        fixedList_[static_cast<std::size_t>(b->fixedSlot_)] = nullptr;
        b->fixedSlot_ = -1;
        listsDirty_ = true;
      }
    }
  }
  for (auto& m : modules_) m->physicsStep(time_.fixedDeltaTime);
  ++time_.physicsSteps;
  resumeRoutines(kPhaseFixed);
  time_.inFixedStep = false;
}

void Engine::runFrames(std::uint64_t count) {
  for (std::uint64_t i = 0; i < count && !quit_; ++i) runFrame();
}

void Engine::run() {
  while (!quit_) runFrame();
}

EngineModule& Engine::addModule(std::unique_ptr<EngineModule> module) {
  modules_.push_back(std::move(module));
  moduleLookups_.clear();
  return *modules_.back();
}

void Engine::sendCollision(GameObject& target, ContactPhase phase, const Collision& c) {
  if (target.destroyed_ || !target.activeInHierarchy()) return;
  DeliveredBehaviours(target.components_).each([&](Behaviour* b) {
    switch (phase) {
      case ContactPhase::Enter: b->onCollisionEnter(c); break;
      case ContactPhase::Stay: b->onCollisionStay(c); break;
      case ContactPhase::Exit: b->onCollisionExit(c); break;
    }
  });
}

void Engine::sendTrigger(GameObject& target, ContactPhase phase, Collider& other) {
  if (target.destroyed_ || !target.activeInHierarchy()) return;
  DeliveredBehaviours(target.components_).each([&](Behaviour* b) {
    if (phase == ContactPhase::Exit) {
      b->onTriggerExit(other);
    } else if (phase == ContactPhase::Enter) {
      b->onTriggerEnter(other);
    }
  });
}

void Engine::sendTrigger2D(GameObject& target, ContactPhase phase, Collider2D& other) {
  if (target.destroyed_ || !target.activeInHierarchy()) return;
  DeliveredBehaviours(target.components_).each([&](Behaviour* b) {
    switch (phase) {
      case ContactPhase::Enter: b->onTriggerEnter2D(other); break;
      case ContactPhase::Stay: b->onTriggerStay2D(other); break;
      case ContactPhase::Exit: b->onTriggerExit2D(other); break;
    }
  });
}

// ---------------------------------------------------------------- delayed calls

void Engine::scheduleInvoke(Behaviour& owner, const Behaviour::InvokeKey& key, std::function<void()> call,
                            float delay, float rate) {
  invokes_.push_back(std::make_unique<InvokeEntry>(
      InvokeEntry{&owner, key, std::move(call), time_.time + std::max(0.0f, delay), rate}));
}

void Engine::cancelInvokes(const Behaviour& owner, const Behaviour::InvokeKey* key) {
  for (auto& e : invokes_) {
    if (e->owner == &owner && (!key || e->key == *key)) e->dead = true;
  }
}

bool Engine::hasInvoke(const Behaviour& owner, const Behaviour::InvokeKey* key) const {
  for (auto& e : invokes_) {
    if (!e->dead && e->owner == &owner && (!key || e->key == *key)) return true;
  }
  return false;
}

void Engine::runInvokes() {
  // calls scheduled from inside a call wait for the next frame
  for (std::size_t i = 0, n = invokes_.size(); i < n; ++i) {
    InvokeEntry* e = invokes_[i].get();
    if (e->dead || e->due > time_.time + kTimeEpsilon) continue;
    if (e->owner->gameObject().destroyed_) {
      e->dead = true;
      continue;
    }
    if (e->rate > 0) {
      e->due += e->rate;
    } else {
      e->dead = true;
    }
    auto call = e->call;  // the entry may be cancelled inside the call
    call();
  }
}

// ---------------------------------------------------------------- routines

RoutineId Engine::startRoutine(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  std::uint64_t id = nextRoutineId_++;
  h.promise().id = id;
  h.promise().owner = &owner;
  routines_.push_back(std::make_unique<RoutineEntry>(RoutineEntry{id, h, &owner}));
  resumeEntry(routines_.size() - 1);
  return RoutineId{id};
}

bool Engine::routineRunning(RoutineId id) const {
  for (auto& r : routines_) {
    if (r->id == id.value) return !r->dead;
  }
  return false;
}

void Engine::stopRoutine(RoutineId id) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& r = *routines_[i];
    if (r.id != id.value || r.dead) continue;
    if (r.running) {
      r.stopRequested = true;
    } else {
      finishRoutine(i);
    }
    return;
  }
}

void Engine::stopRoutinesOf(const Behaviour& owner) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& r = *routines_[i];
    if (r.owner != &owner || r.dead) continue;
    if (r.running) {
      r.stopRequested = true;
    } else {
      finishRoutine(i);
    }
  }
}

void Engine::finishRoutine(std::size_t index) {
  RoutineEntry& r = *routines_[index];
  if (r.dead) return;
  r.dead = true;
  std::uint64_t id = r.id;
  if (r.handle) {
    std::exception_ptr error = r.handle.promise().error;
    r.handle.destroy();
    r.handle = {};
    if (error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        log::error("routine on '{}' stopped by an error: {}", r.owner->gameObject().path(), e.what());
      } catch (...) {
        log::error("routine on '{}' stopped by an unknown error", r.owner->gameObject().path());
      }
    }
  }
  // parents waiting for this routine go on now
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& p = *routines_[i];
    if (p.dead || p.running || !p.handle) continue;
    const detail::WaitRecord& w = p.handle.promise().wait;
    if (w.kind == detail::WaitKind::Child && w.child == id) resumeEntry(i);
  }
}

void Engine::resumeEntry(std::size_t index) {
  RoutineEntry* r = routines_[index].get();
  r->handle.promise().wait = {};
  r->running = true;
  r->handle.resume();
  // the vector may have grown while the routine ran; the entry itself did not move
  r->running = false;
  // entries are only erased at the end of the frame, so the index still holds
  if (r->stopRequested || r->handle.done()) finishRoutine(index);
}

void Engine::resumeRoutines(int phase) {
  using detail::WaitKind;
  for (std::size_t i = 0, n = routines_.size(); i < n; ++i) {
    RoutineEntry& r = *routines_[i];
    if (r.dead || r.running || !r.handle) continue;
    const detail::WaitRecord& w = r.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case WaitKind::FixedUpdate: ready = phase == kPhaseFixed && time_.physicsSteps > w.afterStep; break;
      case WaitKind::EndOfFrame: ready = phase == kPhaseEndOfFrame && time_.frameCount >= w.afterFrame; break;
      case WaitKind::Frame: ready = phase == kPhaseFrame && time_.frameCount > w.afterFrame; break;
      case WaitKind::Seconds:
        ready = phase == kPhaseFrame && time_.frameCount > w.afterFrame && time_.time + kTimeEpsilon >= w.until;
        break;
      case WaitKind::Realtime:
        ready = phase == kPhaseFrame && time_.frameCount > w.afterFrame && time_.unscaledTime + kTimeEpsilon >= w.until;
        break;
      case WaitKind::Until:
        ready = phase == kPhaseFrame && time_.frameCount > w.afterFrame && w.condition();
        break;
      case WaitKind::While:
        ready = phase == kPhaseFrame && time_.frameCount > w.afterFrame && !w.condition();
        break;
      case WaitKind::None:
      case WaitKind::Child: break;
    }
    if (ready) resumeEntry(i);
  }
}

// ---------------------------------------------------------------- awaitables

namespace detail {

namespace {
WaitRecord frameWait(WaitKind kind) {
  const TimeState& t = Engine::current().time();
  WaitRecord w;
  w.kind = kind;
  // waits begun in a physics step may end in the same frame's update phase
  w.afterFrame = t.inFixedStep && kind != WaitKind::EndOfFrame ? t.frameCount - 1 : t.frameCount;
  return w;
}
}  // namespace

WaitAwaiter RoutinePromise::await_transform(WaitForSeconds s) {
  wait = frameWait(WaitKind::Seconds);
  wait.until = Engine::current().time().time + s.seconds;
  return {};
}
WaitAwaiter RoutinePromise::await_transform(WaitForSecondsRealtime s) {
  wait = frameWait(WaitKind::Realtime);
  wait.until = Engine::current().time().unscaledTime + s.seconds;
  return {};
}
WaitAwaiter RoutinePromise::await_transform(WaitForEndOfFrame) {
  // a routine already in this frame's end-of-frame pass is not visited again,
  // so the same test serves both "this frame" and "next frame"
  wait = frameWait(WaitKind::EndOfFrame);
  return {};
}
WaitAwaiter RoutinePromise::await_transform(WaitForFixedUpdate) {
  wait = {};
  wait.kind = WaitKind::FixedUpdate;
  wait.afterStep = Engine::current().time().physicsSteps;
  return {};
}
WaitAwaiter RoutinePromise::await_transform(NextFrame) {
  wait = frameWait(WaitKind::Frame);
  return {};
}
WaitAwaiter RoutinePromise::await_transform(WaitUntil u) {
  wait = frameWait(WaitKind::Until);
  wait.condition = std::move(u.condition);
  return {};
}
WaitAwaiter RoutinePromise::await_transform(WaitWhile u) {
  wait = frameWait(WaitKind::While);
  wait.condition = std::move(u.condition);
  return {};
}
ChildAwaiter RoutinePromise::await_transform(Routine child) {
  RoutineId childId = Engine::current().startRoutine(*owner, std::move(child));
  if (!Engine::current().routineRunning(childId)) return {true};
  wait = {};
  wait.kind = WaitKind::Child;
  wait.child = childId.value;
  return {false};
}

}  // namespace detail
}  // namespace rt
