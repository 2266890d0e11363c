#include "runtime/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/time.h"

namespace {

std::vector<std::string> calls;

// Records every call it receives, tagged with its own label.
class Recorder : public rt::Behaviour {
 public:
  explicit Recorder(std::string l = "r") : label(std::move(l)) {}
  std::string label;

 protected:
  void awake() override { calls.push_back(label + ".awake"); }
  void onEnable() override { calls.push_back(label + ".enable"); }
  void start() override { calls.push_back(label + ".start"); }
  void fixedUpdate() override { calls.push_back(label + ".fixed"); }
  void update() override { calls.push_back(label + ".update"); }
  void lateUpdate() override { calls.push_back(label + ".late"); }
  void onDisable() override { calls.push_back(label + ".disable"); }
  void onDestroy() override { calls.push_back(label + ".destroy"); }
  void onApplicationPause(bool p) override { calls.push_back(label + (p ? ".pause" : ".resume")); }
};

class RoutineRecorder : public Recorder {
 public:
  using Recorder::Recorder;

 protected:
  void start() override {
    Recorder::start();
    startCoroutine(loop());
  }
  rt::Routine loop() {
    while (true) {
      co_await rt::NextFrame{};
      calls.push_back(label + ".routine");
      co_await rt::WaitForEndOfFrame{};
      calls.push_back(label + ".endOfFrame");
    }
  }
};

rt::EngineConfig oneStepPerFrame() {
  rt::EngineConfig c;
  c.clock = std::make_unique<rt::SimulatedClock>(0.02);
  c.fixedDeltaTime = 0.02f;
  return c;
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
  rt::Engine engine{oneStepPerFrame()};
};

TEST_F(LifecycleTest, CallsArriveInFrameOrder) {
  auto& r = engine.createObject("A").addComponent<RoutineRecorder>("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"a.awake", "a.enable"}));
  calls.clear();

  engine.runFrame();  // start comes before the first physics step and frame
  EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "a.fixed", "a.update", "a.late"}));
  calls.clear();

  engine.runFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.fixed", "a.update", "a.routine", "a.late", "a.endOfFrame"}));
  calls.clear();

  engine.setApplicationPaused(true);
  engine.runFrame();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "a.pause");
  calls.clear();

  engine.destroy(r.gameObject());
  engine.runFrame();
  // destruction waits for the end of the frame, then disable and destroy follow
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "a.disable");
  EXPECT_EQ(calls.back(), "a.destroy");
  EXPECT_EQ(engine.find("A"), nullptr);
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationAndDisableStopsFrames) {
  auto& parent = engine.createObject("Parent");
  auto& child = engine.createObject("Child", &parent.transform());
  parent.setActive(false);
  child.addComponent<Recorder>("c");
  engine.runFrame();
  EXPECT_TRUE(calls.empty()) << "no calls on an object under an inactive parent";

  parent.setActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.awake", "c.enable"}));
  calls.clear();
  engine.runFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"c.start", "c.fixed", "c.update", "c.late"}));
  calls.clear();

  parent.setActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.disable"}));
  calls.clear();
  engine.runFrame();
  EXPECT_TRUE(calls.empty());
}

TEST_F(LifecycleTest, BehaviourWithoutFrameCallsLeavesTheLists) {
  struct Quiet : rt::Behaviour {};
  engine.createObject("Q").addComponent<Quiet>();
  engine.runFrames(3);  // the base calls tell the engine to stop calling; nothing to observe but no crash
  SUCCEED();
}

class Destroyer : public rt::Behaviour {
 public:
  std::vector<rt::GameObject*> victims;
  int updates = 0;

 protected:
  void update() override {
    ++updates;
    for (auto* v : victims) rt::destroy(*v);
  }
};

class Counter : public rt::Behaviour {
 public:
  int updates = 0;
  int lates = 0;

 protected:
  void update() override { ++updates; }
  void lateUpdate() override { ++lates; }
};

TEST_F(LifecycleTest, DestroyDuringIterationIsSafe) {
  auto& killer = engine.createObject("Killer").addComponent<Destroyer>();
  std::vector<Counter*> counters;
  for (int i = 0; i < 5; ++i) {
    auto& o = engine.createObject("N" + std::to_string(i));
    counters.push_back(&o.addComponent<Counter>());
    killer.victims.push_back(&o);
  }
  killer.victims.push_back(&killer.gameObject());  // also itself
  engine.runFrame();
  // later objects in the list were already marked: they get no more calls this frame
  for (auto* c : counters) {
    EXPECT_EQ(c->updates, 0);
    EXPECT_EQ(c->lates, 0);
  }
  EXPECT_EQ(engine.objects().size(), 0u);
  engine.runFrames(2);
  EXPECT_EQ(engine.objects().size(), 0u);
}

TEST_F(LifecycleTest, DestroyAfterDelayAndComponentDestroy) {
  auto& o = engine.createObject("Later");
  auto& c = o.addComponent<Counter>();
  o.addComponent<Recorder>("x");
  o.destroyComponent(c);
  engine.runFrame();
  EXPECT_EQ(o.getComponent<Counter>(), nullptr);
  engine.destroy(o, 0.1f);
  engine.runFrames(4);  // 0.08 s
  EXPECT_NE(engine.find("Later"), nullptr);
  engine.runFrames(2);
  EXPECT_EQ(engine.find("Later"), nullptr);
}

TEST_F(LifecycleTest, SceneLoadKeepsMarkedObjectsWithTheirState) {
  engine.registerScene("One", [](rt::Engine& e) {
    e.createObject("Keeper").addComponent<Counter>();
    auto& kept = e.createObject("KeptChild", &e.find("Keeper")->transform());
    kept.setTag("Kept");
    e.createObject("Scenery");
  });
  engine.registerScene("Two", [](rt::Engine& e) { e.createObject("NewThing"); });
  ASSERT_TRUE(engine.loadSceneNow("One"));
  auto* keeper = engine.find("Keeper");
  ASSERT_NE(keeper, nullptr);
  engine.dontDestroyOnLoad(*keeper);
  engine.runFrames(3);
  int before = keeper->getComponent<Counter>()->updates;
  EXPECT_EQ(before, 3);

  engine.loadScene("Two");
  EXPECT_EQ(engine.activeSceneName(), "One") << "a load takes effect at the end of the frame";
  engine.runFrame();
  EXPECT_EQ(engine.activeSceneName(), "Two");
  EXPECT_EQ(engine.find("Scenery"), nullptr);
  ASSERT_EQ(engine.find("Keeper"), keeper);
  EXPECT_EQ(keeper->getComponent<Counter>()->updates, before + 1);
  EXPECT_NE(engine.find("Keeper/KeptChild"), nullptr);
  EXPECT_NE(engine.findWithTag("Kept"), nullptr);
  EXPECT_NE(engine.find("NewThing"), nullptr);
}

TEST_F(LifecycleTest, FindsByNameTagAndPath) {
  auto& canvas = engine.createObject("Canvas");
  auto& panel = engine.createObject("Panel", &canvas.transform());
  auto& button = engine.createObject("Button", &panel.transform());
  button.setTag("bumper");
  engine.createObject("Button").setTag("bumper");
  EXPECT_EQ(engine.find("Canvas/Panel/Button"), &button);
  EXPECT_EQ(engine.find("Button"), &button) << "first in creation order";
  EXPECT_EQ(engine.find("Canvas/Nope"), nullptr);
  EXPECT_EQ(engine.findAllWithTag("bumper").size(), 2u);
  EXPECT_EQ(canvas.transform().find("Panel/Button"), &button.transform());
  EXPECT_EQ(button.path(), "Canvas/Panel/Button");
  panel.setActive(false);
  EXPECT_EQ(engine.find("Canvas/Panel/Button"), nullptr) << "inactive objects are not found";
  EXPECT_EQ(engine.findAllWithTag("bumper").size(), 1u);
}

TEST_F(LifecycleTest, TimeAdvancesWithTheSimulatedClockAndScale) {
  struct Probe : rt::Behaviour {
    float fixedDt = 0, frameDt = 0;
    void fixedUpdate() override { fixedDt = rt::Time::deltaTime(); }
    void update() override { frameDt = rt::Time::deltaTime(); }
  };
  auto& p = engine.createObject("P").addComponent<Probe>();
  engine.runFrames(50);
  EXPECT_NEAR(rt::Time::time(), 1.0f, 1e-4);
  EXPECT_NEAR(p.frameDt, 0.02f, 1e-6);
  EXPECT_NEAR(p.fixedDt, 0.02f, 1e-6);
  EXPECT_EQ(engine.time().physicsSteps, 50u);
  rt::Time::setTimeScale(0.5f);
  engine.runFrames(10);
  EXPECT_NEAR(rt::Time::time(), 1.1f, 1e-4);
  EXPECT_NEAR(rt::Time::unscaledTime(), 1.2f, 1e-4);
  EXPECT_EQ(engine.time().physicsSteps, 55u) << "physics follows scaled time";
}

}  // namespace
