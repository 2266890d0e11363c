#include "runtime/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/engine.h"
#include "runtime/input/input_module.h"
#include "runtime/input/scripted_input.h"

namespace {

using rt::Input;
using rt::TouchPhase;

struct Seen {
  int count;
  TouchPhase phase;
  rt::Vec2 position;
  rt::Vec2 delta;
};

// What a behaviour sees of touch 0 in each frame's update.
class TouchLog : public rt::Behaviour {
 public:
  std::vector<Seen> frames;

 protected:
  void update() override {
    rt::Touch t = Input::getTouch(0);
    frames.push_back({Input::touchCount(), t.phase, t.position, t.deltaPosition});
  }
};

TEST(InputTouch, PhasesAndDeltasFrameByFrame) {
  rt::Engine engine;
  auto& log = engine.createObject("Log").addComponent<TouchLog>();
  rt::ScriptedInput script(engine);
  script.press(100, 200).moveTo(120, 210, 2).wait(1).release().wait(1);
  script.run();

  ASSERT_EQ(log.frames.size(), 6u);
  struct Want { int count; TouchPhase phase; rt::Vec2 position, delta; };
  std::vector<Want> want = {
      {1, TouchPhase::Began, {100, 200}, {0, 0}},
      {1, TouchPhase::Moved, {110, 205}, {10, 5}},
      {1, TouchPhase::Moved, {120, 210}, {10, 5}},
      {1, TouchPhase::Stationary, {120, 210}, {0, 0}},
      {1, TouchPhase::Ended, {120, 210}, {0, 0}},
      {0, TouchPhase::Began, {0, 0}, {0, 0}},  // no touch: the default
  };
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(log.frames[i].count, want[i].count);
    if (want[i].count == 0) continue;
    EXPECT_EQ(log.frames[i].phase, want[i].phase);
    EXPECT_EQ(log.frames[i].position, want[i].position);
    EXPECT_EQ(log.frames[i].delta, want[i].delta);
  }
}

TEST(InputTouch, MouseIsTouchZeroAndButtonZero) {
  rt::Engine engine;
  rt::ScriptedInput script(engine);
  script.hover(50, 60);
  engine.runFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::mousePosition(), (rt::Vec3{50, 60, 0}));
  EXPECT_FALSE(Input::getMouseButton(0));
  EXPECT_TRUE(Input::mousePresent());

  script.press(70, 80);
  engine.runFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).fingerId, 0);
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_TRUE(Input::getMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), (rt::Vec3{70, 80, 0}));

  script.moveTo(90, 80);
  engine.runFrame();
  EXPECT_FALSE(Input::getMouseButtonDown(0));
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::mouseDelta(), (rt::Vec2{20, 0}));
  EXPECT_EQ(Input::mousePosition(), (rt::Vec3{90, 80, 0}));

  script.release();
  engine.runFrame();
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_FALSE(Input::getMouseButton(0));
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  engine.runFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::getMouseButtonUp(0));
  // the pointer stays where the button went up
  EXPECT_EQ(Input::mousePosition(), (rt::Vec3{90, 80, 0}));
}

TEST(InputTouch, PressAndReleaseInOneFrameAreSeenInTwo) {
  rt::Engine engine;
  rt::ScriptedInput script(engine);
  rt::InputEvent down, up;
  down.kind = rt::InputEvent::Kind::PointerDown;
  down.pointer = up.pointer = 7;
  down.position = {10, 10};
  up.kind = rt::InputEvent::Kind::PointerUp;
  up.position = {12, 10};
  script.frame({down, up, down, up});
  engine.runFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  engine.runFrame();
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::getTouch(0).position, (rt::Vec2{12, 10}));
  // the second press of the same finger waits for the first touch to be gone
  engine.runFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::getTouch(0).tapCount, 2);
  engine.runFrame();
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  engine.runFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST(InputTouch, FingersGetTheLowestFreeIdAndCancelIsItsOwnPhase) {
  rt::Engine engine;
  rt::ScriptedInput script(engine);
  script.simultaneously([&] {
    script.press(100, 100, 1).moveTo(150, 100, 2, 1);
    script.press(300, 300, 2).hold(1, 2).cancel(2);
  });
  engine.runFrame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::getTouch(0).fingerId, 0);
  EXPECT_EQ(Input::getTouch(0).position, (rt::Vec2{100, 100}));
  EXPECT_EQ(Input::getTouch(1).fingerId, 1);
  engine.runFrame();
  EXPECT_EQ(Input::touchById(0)->phase, TouchPhase::Moved);
  EXPECT_EQ(Input::touchById(1)->phase, TouchPhase::Stationary);
  engine.runFrame();
  EXPECT_EQ(Input::touchById(1)->phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::touchById(0)->position, (rt::Vec2{150, 100}));
  // finger 1 (id 0) is still down; the next finger takes the freed id 1
  script.press(500, 500, 3);
  engine.runFrame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::touchById(1)->position, (rt::Vec2{500, 500}));
}

TEST(InputKeys, BackKeyCountsOncePerPress) {
  rt::Engine engine;
  rt::ScriptedInput script(engine);
  int backs = 0;
  auto countFrames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      engine.runFrame();
      if (Input::backPressed()) ++backs;
    }
  };
  script.back();
  countFrames(3);
  EXPECT_EQ(backs, 1);

  // held with key repeat: still one press
  using K = rt::InputEvent::Kind;
  rt::InputEvent down;
  down.kind = K::KeyDown;
  down.key = rt::Key::Escape;
  rt::InputEvent repeat = down;
  repeat.kind = K::KeyRepeat;
  rt::InputEvent up = down;
  up.kind = K::KeyUp;
  script.frame({down}).frame({repeat, down}).frame({repeat}).frame({up});
  countFrames(5);
  EXPECT_EQ(backs, 2);
  script.back().wait(1).back();
  countFrames(4);
  EXPECT_EQ(backs, 4);
}

TEST(InputKeys, TypedTextLastsOneFrame) {
  rt::Engine engine;
  rt::ScriptedInput script(engine);
  script.compose("ก").type("กิน").wait(1);
  engine.runFrame();
  EXPECT_EQ(Input::compositionString(), "ก");
  EXPECT_EQ(Input::inputString(), "");
  engine.runFrame();
  EXPECT_EQ(Input::inputString(), "กิน");
  EXPECT_EQ(Input::compositionString(), "");
  engine.runFrame();
  EXPECT_EQ(Input::inputString(), "");
}

TEST(InputKeys, NoModuleMeansNothingHappened) {
  rt::Engine engine;
  engine.runFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::backPressed());
  EXPECT_FALSE(Input::getMouseButton(0));
}

}  // namespace
