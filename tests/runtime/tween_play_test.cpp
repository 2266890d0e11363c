/*
 * Runs tweens in an engine whose clock moves 0.02 s per frame, so that a frame count stands for an
 * exact time and values can be checked midway as well as at the end. A tween is started through a
 * static call that returns a handle; the engine's Tweens module then advances it with each frame.
 * The tests go from single curves and properties to sequences, loops, delays and time scale, then
 * to what ends a tween early: kill, complete, a destroyed target, a scene load or a discarded
 * batch. Callbacks count or record events to show order and that nothing fires twice.
 */
#include "runtime/tween/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/color_target.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/time.h"

namespace {

// A colour target of its own, standing in for a sprite or a text.
class Swatch : public rt::Component, public rt::ColorTarget {
 public:
  rt::Color c = rt::Color::white();
  rt::Color color() const override { return c; }
  void setColor(rt::Color v) override { c = v; }
};

// 50 frames a second, so 0.5 s is 25 frames
rt::EngineConfig fiftyFps() {
  rt::EngineConfig c;
  // A simulated clock makes the times independent of how fast the machine runs.
  c.clock = std::make_unique<rt::SimulatedClock>(0.02);
  return c;
}

class TweenTest : public ::testing::Test {
 protected:
  // The module must be added before a test starts a tween, since it is what advances them.
  void SetUp() override { engine.addModule(std::make_unique<rt::Tweens>()); }
  rt::Tweens& tweens() { return *engine.module<rt::Tweens>(); }
  rt::GameObject& object(const char* name = "Thing") { return engine.createObject(name); }

  rt::Engine engine{fiftyFps()};
};

TEST(EaseTest, CurvesHitTheirKnownPoints) {
  struct Case {
    rt::Ease ease;
    float t, expected;
  };
  // Worked from the formulas: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and InExpo at 0.5 is 2
  // to the power -5 = 0.03125. Each Out curve mirrors its In curve, so OutBack is 1 + 0.0876975.
  const Case cases[] = {
      {rt::Ease::Linear, 0.5f, 0.5f},      {rt::Ease::InQuad, 0.5f, 0.25f},    {rt::Ease::OutQuad, 0.5f, 0.75f},
      {rt::Ease::InOutQuad, 0.25f, 0.125f}, {rt::Ease::InOutQuad, 0.5f, 0.5f}, {rt::Ease::InCubic, 0.5f, 0.125f},
      {rt::Ease::OutCubic, 0.5f, 0.875f},  {rt::Ease::InQuart, 0.5f, 0.0625f}, {rt::Ease::OutSine, 0.5f, 0.70710678f},
      {rt::Ease::InSine, 0.5f, 0.29289322f}, {rt::Ease::InExpo, 0.5f, 0.03125f}, {rt::Ease::OutBounce, 0.5f, 0.765625f},
      {rt::Ease::InBack, 0.5f, -0.0876975f}, {rt::Ease::OutBack, 0.5f, 1.0876975f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(rt::evaluate(c.ease, c.t), c.expected, 1e-5f) << rt::easeName(c.ease) << " at " << c.t;
  }
}

TEST(EaseTest, EveryCurveStartsAndEndsExactlyAndNamesRoundTrip) {
  // Relies on the enum running without gaps from 0 to InOutBounce. A curve added after that one
  // would not be tested until this bound is changed.
  for (int i = 0; i <= static_cast<int>(rt::Ease::InOutBounce); ++i) {
    auto e = static_cast<rt::Ease>(i);
    EXPECT_EQ(rt::evaluate(e, 0.0f), 0.0f) << rt::easeName(e);
    EXPECT_EQ(rt::evaluate(e, 1.0f), 1.0f) << rt::easeName(e);
    EXPECT_EQ(rt::easeFromName(rt::easeName(e)), e);
  }
  // Case is ignored, but the whole name has to match: "outBackwards" is not taken for OutBack.
  EXPECT_EQ(rt::easeFromName("OUTBACK"), rt::Ease::OutBack);
  EXPECT_FALSE(rt::easeFromName("outBackwards"));

  // back and elastic overshoot their end, in-back dips below its start
  float peak = 0, dip = 0;
  // Sampling in steps of 0.01 may miss the exact extreme, so the limits sit a little inside the
  // overshoot of about 0.1.
  for (float t = 0; t <= 1; t += 0.01f) {
    peak = std::max(peak, rt::evaluate(rt::Ease::OutBack, t));
    dip = std::min(dip, rt::evaluate(rt::Ease::InBack, t));
  }
  EXPECT_GT(peak, 1.09f);
  EXPECT_LT(dip, -0.09f);
}

TEST_F(TweenTest, ReachesItsEndValueExactlyAtItsDuration) {
  auto& o = object();
  o.transform().setPosition({0.1f, -0.3f, -0.24f});
  int completions = 0;
  auto t = rt::Tween::move(o.transform(), {1.3f, 2.7f, -0.24f}, 0.5f)
               .setEase(rt::Ease::Linear)
               .onComplete([&] { ++completions; });
  EXPECT_EQ(o.transform().position(), (rt::Vec3{0.1f, -0.3f, -0.24f}));  // starts with the next frame

  engine.runFrames(12);  // 0.24 s
  // 0.24 of 0.5 s is 0.48 of the way, so x is 0.1 + 1.2 * 0.48 = 0.676.
  EXPECT_NEAR(o.transform().position().x, 0.1f + 1.2f * 0.48f, 1e-4f);
  engine.runFrames(12);  // 0.48 s
  EXPECT_LT(o.transform().position().x, 1.3f);
  EXPECT_TRUE(t.isPlaying());
  engine.runFrame();  // 0.5 s
  // Compared for exact equality: the last frame must land on the end value itself, with no
  // rounding left over from the steps.
  EXPECT_EQ(o.transform().position(), (rt::Vec3{1.3f, 2.7f, -0.24f}));
  EXPECT_FALSE(t.isActive());
  EXPECT_EQ(completions, 1);
  // Frames past the end show that onComplete fires once and that the module has let the tween go.
  engine.runFrames(10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, PropertyKindsReachTheirTargets) {
  auto& o = object();
  auto& child = engine.createObject("Child", &o.transform());
  auto& tint = o.addComponent<Swatch>();
  auto& childTint = child.addComponent<Swatch>();
  // Red and half transparent, unlike the parent's white, so the test can tell that the fade
  // changes alpha alone and starts from each object's own value.
  childTint.c = {1, 0, 0, 0.5f};
  double counted = -1;
  std::vector<double> counts;

  rt::Tween::scale(o.transform(), 0.55f, 0.2f);
  rt::Tween::rotateLocal(o.transform(), rt::Vec3{0, 0, 90}, 0.2f);
  rt::Tween::moveLocalX(child.transform(), 100.0f, 0.2f);
  rt::Tween::fade(o, 0.0f, 0.2f);  // the object and its child, each from its own alpha
  // A separate object, so that the fade on o and its children doesn't touch this colour.
  auto& tinted = object("Tinted").addComponent<Swatch>();
  rt::Tween::color(tinted, rt::Color{0, 0.5f, 1, 0.25f}, 0.2f).setEase(rt::Ease::Linear);
  rt::Tween::value(0, 2000, 0.2f, [&](double v) {
    counted = v;
    counts.push_back(v);
  }).setEase(rt::Ease::Linear);
  // Set after the tween on x was made. The tween must write x only, or this y would be lost.
  child.transform().setLocalPosition({0, -80, 0});

  engine.runFrames(10);
  EXPECT_EQ(o.transform().localScale(), (rt::Vec3{0.55f, 0.55f, 0.55f}));
  EXPECT_NEAR(o.transform().localEulerAngles().z, 90.0f, 1e-3f);
  EXPECT_EQ(child.transform().localPosition(), (rt::Vec3{100, -80, 0}));  // y left alone
  EXPECT_EQ(tint.c, (rt::Color{1, 1, 1, 0}));
  EXPECT_EQ(childTint.c, (rt::Color{1, 0, 0, 0}));  // the fade keeps the red
  EXPECT_EQ(tinted.c, (rt::Color{0, 0.5f, 1, 0.25f}));
  EXPECT_EQ(counted, 2000.0);
  // One call per frame for 0.2 s, and none for the start value. The fifth is at 0.1 s, halfway to
  // 2000.
  ASSERT_EQ(counts.size(), 10u);
  EXPECT_NEAR(counts[4], 1000.0, 1e-3);
}

TEST_F(TweenTest, RotationByEulerAnglesTurnsPastAFullCircle) {
  auto& wheel = object("Wheel");
  std::vector<float> angles;
  rt::Tween::rotateLocal(wheel.transform(), rt::Vec3{0, 0, 720}, 1.0f)
      .setEase(rt::Ease::Linear)
      .onUpdate([&] { angles.push_back(wheel.transform().localEulerAngles().z); });
  engine.runFrames(50);
  // each frame turns 14.4 degrees on: two full turns, never the short way back
  ASSERT_EQ(angles.size(), 50u);
  // Index 12 is the 13th frame: 13 * 14.4 = 187.2. Index 36 is the 37th: 532.8, read back as 172.8
  // because the angle is reported within one circle.
  EXPECT_NEAR(angles[12], 187.2f, 1e-2f);
  EXPECT_NEAR(angles[36], 532.8f - 360.0f, 1e-2f);
  for (std::size_t i = 1; i + 1 < angles.size(); ++i) {
    // Wrapping the difference handles the step over the full circle: from 345.6 to 0 is -345.6,
    // which becomes 14.4.
    EXPECT_NEAR(rt::mathf::repeatDegrees(angles[i] - angles[i - 1]), 14.4f, 1e-2f) << "frame " << i;
  }
}

TEST_F(TweenTest, DelayWaitsAndTakesTheStartValueWhenItEnds) {
  auto& o = object();
  bool started = false;
  rt::Tween::moveLocalY(o.transform(), 0.0f, 0.2f).setDelay(0.2f).setEase(rt::Ease::Linear).onStart([&] {
    started = true;
  });
  engine.runFrames(5);
  o.transform().setLocalPosition({0, -80, 0});  // moved by the game during the delay
  // Nine frames are 0.18 s, still inside the 0.2 s delay, so neither onStart nor the tween has
  // touched anything.
  engine.runFrames(4);
  EXPECT_FALSE(started);
  EXPECT_EQ(o.transform().localPosition().y, -80.0f);
  engine.runFrames(6);  // 0.3 s: halfway from where it was when the delay ended
  EXPECT_TRUE(started);
  EXPECT_NEAR(o.transform().localPosition().y, -40.0f, 1e-3f);
  engine.runFrames(5);
  EXPECT_EQ(o.transform().localPosition().y, 0.0f);
}

TEST_F(TweenTest, FromSetsTheStartAtOnce) {
  auto& panel = object("Panel");
  rt::Tween::scale(panel.transform(), 1.0f, 0.5f).from(0.0f);
  // Checked before a frame has run: from() writes the start value itself, so the panel is not seen
  // at full size first.
  EXPECT_EQ(panel.transform().localScale(), rt::Vec3::zero());
  engine.runFrames(25);
  EXPECT_EQ(panel.transform().localScale(), rt::Vec3::one());
}

TEST_F(TweenTest, SequencePlacesAppendJoinInsertAndCallbacks) {
  auto& a = object("A");
  auto& b = object("B");
  std::vector<std::string> events;
  auto note = [&](std::string what) {
    // The returned callback runs long after note() has returned, so it keeps its own copy of the
    // text and refers only to events, which outlives the frames run here.
    return [&events, what] { events.push_back(fmt::format("{}@{:.2f}", what, rt::Time::time())); };
  };
  auto seq = rt::Tween::sequence();
  // The parts on the time line: a from 0 to 0.2, b from 0.2 to 0.4, the joined scale from 0.2 to
  // 0.3 because join() starts with the part appended last, the insert at 0.1, and the callback at
  // 0.4.
  seq.append(rt::Tween::moveLocalX(a.transform(), 1, 0.2f).onStart(note("a")).onComplete(note("a-done")))
      .append(rt::Tween::moveLocalX(b.transform(), 1, 0.2f).onStart(note("b")))
      .join(rt::Tween::scale(a.transform(), 2.0f, 0.1f).onStart(note("a-scale")))
      .insert(0.1f, rt::Tween::delay(0.05f).onStart(note("inserted")))
      .appendCallback(note("callback"));
  seq.onComplete(note("sequence"));
  // Joined and inserted parts end before 0.4, so only the two appended moves set the length.
  EXPECT_FLOAT_EQ(seq.duration(), 0.4f);

  engine.runFrames(30);
  // The first event is at 0.02 because a tween starts with the first frame after it is made. At
  // 0.20 three events share a frame and still keep their order: the end of a, the start of b, then
  // the joined part.
  EXPECT_EQ(events, (std::vector<std::string>{"a@0.02", "inserted@0.10", "a-done@0.20", "b@0.20", "a-scale@0.20",
                                              "callback@0.40", "sequence@0.40"}));
  EXPECT_EQ(a.transform().localPosition().x, 1.0f);
  EXPECT_EQ(b.transform().localPosition().x, 1.0f);
  EXPECT_EQ(a.transform().localScale().x, 2.0f);
}

TEST_F(TweenTest, KillLeavesTheValueAndCompleteJumpsToTheEnd) {
  auto& a = object("A");
  auto& b = object("B");
  int aDone = 0, bDone = 0;
  auto ta = rt::Tween::moveLocalX(a.transform(), 10, 1.0f).setEase(rt::Ease::Linear).onComplete([&] { ++aDone; });
  auto tb = rt::Tween::moveLocalX(b.transform(), 10, 1.0f).setEase(rt::Ease::Linear).onComplete([&] { ++bDone; });
  engine.runFrames(25);
  ta.kill();
  tb.complete();
  EXPECT_NEAR(a.transform().localPosition().x, 5.0f, 1e-3f);
  EXPECT_EQ(b.transform().localPosition().x, 10.0f);
  EXPECT_FALSE(ta.isActive());
  EXPECT_FALSE(tb.isActive());
  // Both calls come after the tween has ended and must do nothing, so bDone stays at 1.
  tb.complete();
  tb.kill(true);
  engine.runFrames(50);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(bDone, 1);
  EXPECT_NEAR(a.transform().localPosition().x, 5.0f, 1e-3f);

  // kill(true) on a sequence plays out every part and callback at once
  std::vector<int> order;
  auto seq = rt::Tween::sequence();
  seq.append(rt::Tween::moveLocalX(a.transform(), 0, 1.0f)).appendCallback([&] { order.push_back(1); });
  seq.append(rt::Tween::scale(a.transform(), 3.0f, 1.0f)).appendCallback([&] { order.push_back(2); });
  seq.onComplete([&] { order.push_back(3); });
  // No frame has run yet, so the parts and callbacks all happen inside this call, in sequence
  // order, before it returns.
  seq.kill(true);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.transform().localPosition().x, 0.0f);
  EXPECT_EQ(a.transform().localScale().x, 3.0f);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
  auto& r = object("R");
  auto& y = object("Y");
  int restartDone = 0;
  rt::Tween::moveLocalX(r.transform(), 1, 0.2f).setEase(rt::Ease::Linear).setLoops(3).onComplete([&] {
    ++restartDone;
  });
  rt::Tween::moveLocalX(y.transform(), 1, 0.2f).setEase(rt::Ease::Linear).setLoops(2, rt::LoopType::Yoyo);
  engine.runFrames(15);  // 0.3 s: halfway through the second loop
  // Both read 0.5 at 0.1 s into the second loop, but the restarting one is on its way up and the
  // yoyo on its way down.
  EXPECT_NEAR(r.transform().localPosition().x, 0.5f, 1e-3f);
  EXPECT_NEAR(y.transform().localPosition().x, 0.5f, 1e-3f);
  engine.runFrames(5);  // 0.4 s: the yoyo is back home and done
  EXPECT_EQ(y.transform().localPosition().x, 0.0f);
  // Three loops of 0.2 s take 0.6 s, and onComplete belongs to the whole run, not to one loop.
  EXPECT_EQ(restartDone, 0);
  engine.runFrames(10);
  EXPECT_EQ(r.transform().localPosition().x, 1.0f);
  EXPECT_EQ(restartDone, 1);

  // a sequence going back and forth plays its parts backwards on the way home
  auto& q = object("Q");
  auto seq = rt::Tween::sequence();
  seq.append(rt::Tween::moveLocalX(q.transform(), 1, 0.2f).setEase(rt::Ease::Linear))
      .append(rt::Tween::moveLocalY(q.transform(), 1, 0.2f).setEase(rt::Ease::Linear));
  seq.setLoops(2, rt::LoopType::Yoyo);
  engine.runFrames(25);  // 0.5 s: on the way back, halfway down y
  // One pass takes 0.4 s, so 0.5 s is 0.1 s into the way back. That undoes y first, and x has to
  // stay at its end value meanwhile.
  EXPECT_NEAR(q.transform().localPosition().x, 1.0f, 1e-4f);
  EXPECT_NEAR(q.transform().localPosition().y, 0.5f, 1e-3f);
  engine.runFrames(10);  // 0.7 s: halfway back along x
  EXPECT_NEAR(q.transform().localPosition().x, 0.5f, 1e-3f);
  // y reached its start at 0.6 s and must stay there while x goes back.
  EXPECT_EQ(q.transform().localPosition().y, 0.0f);
  engine.runFrames(5);
  EXPECT_EQ(q.transform().localPosition(), rt::Vec3::zero());
  EXPECT_FALSE(seq.isActive());

  // endless: complete() ends the loop under way
  auto& e = object("E");
  auto endless = rt::Tween::moveLocalX(e.transform(), 1, 0.2f).setEase(rt::Ease::Linear).setLoops(-1);
  // 0.66 s is inside the fourth loop, with x at about 0.3.
  engine.runFrames(33);
  EXPECT_TRUE(endless.isPlaying());
  endless.complete();
  EXPECT_EQ(e.transform().localPosition().x, 1.0f);
  EXPECT_FALSE(endless.isActive());
}

TEST_F(TweenTest, LoopingSequenceRestartsItsPartsAndCallbacks) {
  // the highlight ring's pulse: fade out over 2 s, hold 2 s, fade in over 1 s, hold 3 s
  auto& ring = object("Ring");
  auto& s = ring.addComponent<Swatch>();
  s.c.a = 0.6f;
  int laps = 0;
  auto seq = rt::Tween::sequence();
  seq.append(rt::Tween::fade(s, 0.0f, 2.0f).setEase(rt::Ease::Linear))
      .appendInterval(2.0f)
      .append(rt::Tween::fade(s, 0.6f, 1.0f).setEase(rt::Ease::Linear))
      .appendInterval(3.0f)
      .appendCallback([&] { ++laps; });
  seq.setLoops(-1);
  // 2 + 2 + 1 + 3 seconds; the intervals count and the callback adds nothing.
  EXPECT_FLOAT_EQ(seq.duration(), 8.0f);

  engine.runFrames(50);  // 1 s
  EXPECT_NEAR(s.c.a, 0.3f, 1e-4f);
  engine.runFrames(100);  // 3 s: holding at 0
  EXPECT_EQ(s.c.a, 0.0f);
  engine.runFrames(75);  // 4.5 s
  // The fade in runs from 4 to 5 s, so at 4.5 s it is halfway from 0 to 0.6.
  EXPECT_NEAR(s.c.a, 0.3f, 1e-4f);
  engine.runFrames(175);  // 8 s: one lap
  EXPECT_EQ(laps, 1);
  engine.runFrames(50);  // 9 s: the second lap fades out again from 0.6
  // A second lap that started from a stale value, such as 0, would not give 0.3 here.
  EXPECT_NEAR(s.c.a, 0.3f, 1e-4f);
  engine.runFrames(350);  // 16 s
  EXPECT_EQ(laps, 2);
  EXPECT_TRUE(seq.isPlaying());
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensOnly) {
  auto& a = object("Scaled");
  auto& b = object("Unscaled");
  rt::Tween::moveLocalX(a.transform(), 1, 0.5f);
  rt::Tween::moveLocalX(b.transform(), 1, 0.5f).setUnscaled();
  // One frame before the freeze, so that the scaled tween is under way and stops at a value in
  // between.
  engine.runFrame();
  rt::Time::setTimeScale(0);
  float frozen = a.transform().localPosition().x;
  // 31 frames are 0.62 s of unscaled time, enough for the 0.5 s tween that ignores the scale.
  engine.runFrames(30);
  EXPECT_EQ(a.transform().localPosition().x, frozen);
  EXPECT_EQ(b.transform().localPosition().x, 1.0f);
  rt::Time::setTimeScale(1);
  // The frozen tween goes on from where it stopped: its first frame plus these cover its 0.5 s.
  engine.runFrames(25);
  EXPECT_EQ(a.transform().localPosition().x, 1.0f);
}

TEST_F(TweenTest, TweenOnADestroyedObjectEndsQuietly) {
  auto& label = object("Label");
  auto& child = engine.createObject("Shadow", &label.transform());
  auto& keep = object("Keep");
  child.addComponent<Swatch>();
  auto& keepTint = keep.addComponent<Swatch>();
  int completions = 0;
  auto move = rt::Tween::moveLocalY(label.transform(), 0.0f, 0.5f).onComplete([&] { ++completions; });
  auto fadeChild = rt::Tween::fade(label, 0.0f, 0.5f);  // finds the child's colour
  rt::Tween::fade(keep, 0.0f, 0.5f).onComplete([&] { ++completions; });
  // a sequence runs on without a part whose target went away
  auto seq = rt::Tween::sequence();
  seq.append(rt::Tween::scale(label.transform(), 2.0f, 0.2f)).append(rt::Tween::scale(keep.transform(), 2.0f, 0.2f));
  seq.onComplete([&] { ++completions; });

  engine.runFrames(5);
  // At 0.1 s, in the middle of the move, the fade and the first part of the sequence, so each has
  // to cope with its target going away.
  engine.destroy(label);
  engine.runFrames(30);
  EXPECT_FALSE(move.isActive());
  EXPECT_FALSE(fadeChild.isActive());
  EXPECT_EQ(keepTint.c.a, 0.0f);
  EXPECT_EQ(keep.transform().localScale().x, 2.0f);
  EXPECT_EQ(completions, 2);  // the fade of Keep and the sequence; not the move

  // a linked tween ends with the behaviour its callbacks use
  auto& owner = object("Owner");
  auto& ownerPart = owner.addComponent<Swatch>();
  bool called = false;
  // A value tween has no target to watch, so without link() it would go on calling back after the
  // owner had gone.
  auto count = rt::Tween::value(0, 100, 0.5f, [&](double) { called = true; }).link(ownerPart);
  engine.runFrame();
  EXPECT_TRUE(called);
  // Destroys just the component; the object that held it stays.
  engine.destroy(ownerPart);
  engine.runFrame();  // it goes at the end of this frame
  // Cleared after the frame in which the component goes, as the callback may still run during it.
  called = false;
  engine.runFrames(5);
  EXPECT_FALSE(called);
  EXPECT_FALSE(count.isActive());
}

TEST_F(TweenTest, SceneLoadsAndDiscardedBatchesEndTheirTweens) {
  auto& old = object("OldScene");
  int completions = 0;
  auto a = rt::Tween::moveLocalX(old.transform(), 5, 1.0f).onComplete([&] { ++completions; });
  engine.beginBatch();
  auto& never = engine.createObject("NeverCommitted");
  // The target exists only within the open batch, so discarding the batch must end this tween
  // before a frame reaches it.
  auto b = rt::Tween::scale(never.transform(), 2.0f, 1.0f).onComplete([&] { ++completions; });
  engine.discardBatch();
  engine.registerScene("Next", [](rt::Engine& e) { e.createObject("NewScene"); });
  engine.loadScene("Next");
  // 1.2 s, longer than either tween, so one that survived would have completed and been counted.
  engine.runFrames(60);
  EXPECT_FALSE(a.isActive());
  EXPECT_FALSE(b.isActive());
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, CompletingTheTweensOfAnObject) {
  // the rising label finishes any fade still running before it starts again
  auto& label = object("Label");
  auto& s = label.addComponent<Swatch>();
  int done = 0;
  rt::Tween::fade(label, 0.0f, 2.0f).onComplete([&] { ++done; });
  rt::Tween::moveLocalY(label.transform(), 0.0f, 2.0f);
  auto other = rt::Tween::moveLocalY(object("Other").transform(), 5.0f, 2.0f);
  engine.runFrames(10);
  // Two: the fade and the move on label, not the one on Other. Passing true completes them, so
  // alpha is 0 although only 0.2 of the 2 s has passed.
  EXPECT_EQ(tweens().killTweensOf(label, true), 2);
  EXPECT_EQ(s.c.a, 0.0f);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(other.isPlaying());
}

TEST_F(TweenTest, RoutinesWaitForATween) {
  class Popup : public rt::Behaviour {
   public:
    std::vector<std::string> steps;

   protected:
    void start() override { startCoroutine(show()); }
    rt::Routine show() {
      steps.push_back(fmt::format("grow@{:.2f}", rt::Time::time()));
      // The routine is suspended here until the tween ends. The link ties the tween to this
      // behaviour, whose transform it drives.
      co_await rt::Tween::scale(transform(), 1.0f, 0.5f).from(0.0f).link(*this).wait();
      steps.push_back(fmt::format("shown@{:.2f}", rt::Time::time()));
    }
  };
  auto& p = object("Popup").addComponent<Popup>();
  engine.runFrames(40);
  // The routine starts in the first frame at 0.02 and resumes 0.5 s later, in the frame that ends
  // the tween.
  EXPECT_EQ(p.steps, (std::vector<std::string>{"grow@0.02", "shown@0.52"}));
}

TEST_F(TweenTest, MisuseIsReportedAndHarmless) {
  rt::LogCapture log;
  auto& o = object();
  auto running = rt::Tween::moveLocalX(o.transform(), 1, 0.5f);
  engine.runFrame();
  auto seq = rt::Tween::sequence();
  // The sequence refuses it and logs why; the tween goes on by itself and reaches 1 at the end of
  // the test.
  seq.append(running);  // already started
  EXPECT_TRUE(log.contains("has not started"));
  rt::Tween::value(0, 1, 1, [](double) {}).from(rt::Color::white());
  EXPECT_TRUE(log.contains("takes no start value"));
  // An empty handle stands for no tween, so kill() and complete() on it do nothing and isActive()
  // is false.
  rt::Tween none;
  none.kill();
  none.complete();
  EXPECT_FALSE(none.isActive());
  engine.runFrames(30);
  EXPECT_EQ(o.transform().localPosition().x, 1.0f);
}

}  // namespace
