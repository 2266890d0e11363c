#include "runtime/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/engine.h"
#include "runtime/time.h"

namespace {

// A behaviour that marks its frame phases, so a resumption can be placed
// between them: "3:fixed", "3:update", "3:resumed", "3:late".
class PhaseMarker : public rt::Behaviour {
 public:
  std::vector<std::string>* log = nullptr;
  std::function<rt::Routine(PhaseMarker&)> body;
  bool flag = false;
  int flagFrame = -1;
  float scale = 1;

  void mark(const std::string& what) { log->push_back(std::to_string(rt::Time::frameCount()) + ":" + what); }

 protected:
  void update() override {
    if (static_cast<int>(rt::Time::frameCount()) == flagFrame) flag = true;
    mark("update");
    if (rt::Time::frameCount() == 1 && body) startCoroutine(body(*this));
  }
  void fixedUpdate() override { mark("fixed"); }
  void lateUpdate() override { mark("late"); }
};

struct AwaitCase {
  const char* name;
  std::function<rt::Routine(PhaseMarker&)> body;
  const char* before;  // the mark just before "resumed"
  int flagFrame = -1;
  float timeScale = 1;
  friend void PrintTo(const AwaitCase& c, std::ostream* os) { *os << c.name; }
};

class AwaitableTest : public ::testing::TestWithParam<AwaitCase> {};

TEST_P(AwaitableTest, ResumesAtTheRightPoint) {
  const AwaitCase& c = GetParam();
  rt::EngineConfig config;
  config.clock = std::make_unique<rt::SimulatedClock>(1.0 / 60.0);
  config.fixedDeltaTime = 1.0f / 120.0f;
  rt::Engine engine(std::move(config));
  std::vector<std::string> log;
  auto& m = engine.createObject("M").addComponent<PhaseMarker>();
  m.log = &log;
  m.body = c.body;
  m.flagFrame = c.flagFrame;
  rt::Time::setTimeScale(c.timeScale);
  engine.runFrames(20);
  auto it = std::find_if(log.begin(), log.end(), [](auto& s) { return s.find("resumed") != std::string::npos; });
  ASSERT_NE(it, log.end()) << "never resumed";
  ASSERT_NE(it, log.begin());
  EXPECT_EQ(*(it - 1), c.before) << c.name;
}

rt::Routine after(PhaseMarker& m, auto awaitable) {
  co_await std::move(awaitable);
  m.mark("resumed");
}

rt::Routine twoFrames(PhaseMarker&) {
  co_await rt::NextFrame{};
  co_await rt::NextFrame{};
}

rt::Routine parentOf(PhaseMarker& m) {
  co_await twoFrames(m);
  m.mark("resumed");
}

INSTANTIATE_TEST_SUITE_P(
    Awaitables, AwaitableTest,
    ::testing::Values(
        // started in frame 1's update; 60 frames/s, two physics steps a frame
        AwaitCase{"next frame", [](PhaseMarker& m) { return after(m, rt::NextFrame{}); }, "2:update"},
        AwaitCase{"end of frame", [](PhaseMarker& m) { return after(m, rt::WaitForEndOfFrame{}); }, "1:late"},
        AwaitCase{"physics step", [](PhaseMarker& m) { return after(m, rt::WaitForFixedUpdate{}); }, "2:fixed"},
        // 1/60 + 0.1 s is reached at frame 7
        AwaitCase{"seconds", [](PhaseMarker& m) { return after(m, rt::WaitForSeconds{0.1f}); }, "7:update"},
        AwaitCase{"seconds at half speed", [](PhaseMarker& m) { return after(m, rt::WaitForSeconds{0.1f}); },
                  "13:update", -1, 0.5f},
        AwaitCase{"real seconds at half speed",
                  [](PhaseMarker& m) { return after(m, rt::WaitForSecondsRealtime{0.1f}); }, "7:update", -1, 0.5f},
        AwaitCase{"wait until",
                  [](PhaseMarker& m) { return after(m, rt::WaitUntil{[&m] { return m.flag; }}); }, "5:update", 5},
        AwaitCase{"wait while",
                  [](PhaseMarker& m) { return after(m, rt::WaitWhile{[&m] { return !m.flag; }}); }, "6:update", 6},
        AwaitCase{"nested routine", [](PhaseMarker& m) { return parentOf(m); }, "3:update"}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) if (ch == ' ') ch = '_';
      return n;
    });

class Runner : public rt::Behaviour {
 public:
  int ticks = 0;
  rt::Routine ticking() {
    while (true) {
      co_await rt::NextFrame{};
      ++ticks;
    }
  }
  rt::Routine throwing() {
    co_await rt::NextFrame{};
    throw std::runtime_error("boom");
  }
};

TEST(Routines, StopOneStopAllAndEndWithTheObject) {
  rt::Engine engine;
  auto& r = engine.createObject("R").addComponent<Runner>();
  rt::RoutineId a = r.startCoroutine(r.ticking());
  r.startCoroutine(r.ticking());
  engine.runFrames(3);
  EXPECT_EQ(r.ticks, 6);
  r.stopCoroutine(a);
  engine.runFrames(2);
  EXPECT_EQ(r.ticks, 8);
  r.stopAllCoroutines();
  engine.runFrames(2);
  EXPECT_EQ(r.ticks, 8);

  r.startCoroutine(r.ticking());
  r.gameObject().setActive(false);  // deactivating ends the object's routines
  r.gameObject().setActive(true);
  engine.runFrames(2);
  EXPECT_EQ(r.ticks, 8);

  r.startCoroutine(r.ticking());
  engine.destroy(r.gameObject());
  engine.runFrames(3);  // no use after free: the routine went with its object
  EXPECT_EQ(engine.objects().size(), 0u);
}

TEST(Routines, AnErrorEndsOnlyThatRoutine) {
  rt::Engine engine;
  auto& r = engine.createObject("R").addComponent<Runner>();
  r.startCoroutine(r.throwing());
  r.startCoroutine(r.ticking());
  engine.runFrames(3);
  EXPECT_EQ(r.ticks, 3);
}

}  // namespace
