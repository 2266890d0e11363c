#include "runtime/tween/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/color_target.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/scene_document.h"
#include "runtime/time.h"

namespace {

class Swatch : public rt::Component, public rt::ColorTarget {
 public:
  rt::Color c = rt::Color::white();
  rt::Color color() const override { return c; }
  void setColor(rt::Color v) override { c = v; }
};

// Counts the calls its animation states make.
class Listener : public rt::Behaviour {
 public:
  std::vector<std::string> calls;
  void OnShown() { calls.push_back(fmt::format("OnShown@{:.2f}", rt::Time::time())); }
  void enableCollider() { calls.push_back(fmt::format("enableCollider@{:.2f}", rt::Time::time())); }
  void replay() {
    calls.push_back("replay");
    gameObject().getComponent<rt::Animator>()->play("Hidden");
  }
};

// Scene documents with an animated popup: a panel child that scales and fades in.
const char* kPopup = R"({"objects": [
  {"name": "Popup", "components": [
     {"type": "Listener"},
     {"type": "Animator", "defaultState": "Show", "states": [
        {"name": "Show", "onEnd": "OnShown", "next": "Idle",
         "tweens": [
           {"tween": "scale", "target": "Panel", "from": 0, "to": 1, "duration": 0.3, "ease": "outBack"},
           {"tween": "fade", "target": "Panel", "from": 0, "to": 1, "duration": 0.2, "ease": "linear", "join": true},
           {"tween": "moveLocal", "target": "Panel/Title", "to": [0, 40, 0], "duration": 0.1, "ease": "linear"}],
         "events": [{"time": 0.1, "method": "enableCollider"}]},
        {"name": "Idle"},
        {"name": "Hidden", "tweens": [{"tween": "scale", "target": "Panel", "to": 0, "duration": 0.1}]},
        {"name": "Pulse", "loop": true, "keyframes": [
           {"property": "alpha", "target": "Panel", "keys": [
              {"time": 0, "value": 0.6}, {"time": 0.2, "value": 0}, {"time": 0.4, "value": 0}, {"time": 0.6, "value": 0.6}]},
           {"property": "position", "target": "Panel", "keys": [
              {"time": 0, "value": [0, 0, 0]}, {"time": 0.6, "value": [6, 0, 0]}]}]},
        {"name": "Spin", "next": "Pulse", "onEnd": "replay", "keyframes": [
           {"property": "rotation", "target": "Panel", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.2, "value": [0, 0, 90], "ease": "inQuad"}]}]}
     ]}],
   "children": [
     {"name": "Panel", "components": [{"type": "Swatch"}],
      "children": [{"name": "Title", "components": [{"type": "Swatch"}]}]}]}]})";

rt::EngineConfig fiftyFps() {
  rt::EngineConfig c;
  c.clock = std::make_unique<rt::SimulatedClock>(0.02);
  return c;
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.addModule(std::make_unique<rt::Tweens>());
    rt::registerTweenComponents(engine.registry());
    engine.registry()
        .add<Listener>("Listener")
        .method("OnShown", &Listener::OnShown)
        .method("enableCollider", &Listener::enableCollider)
        .method("replay", &Listener::replay);
    engine.registry().add<Swatch>("Swatch");
  }

  rt::DocumentResult load(const char* text) {
    engine.beginBatch();
    rt::DocumentResult r = rt::buildDocument(engine, rt::Json::parse(text), "popup.json");
    if (r) {
      engine.commitBatch();
    } else {
      engine.discardBatch();
    }
    return r;
  }

  rt::GameObject& popup() { return *engine.find("Popup"); }
  rt::Animator& animator() { return *popup().getComponent<rt::Animator>(); }
  rt::Transform& panel() { return engine.find("Popup/Panel")->transform(); }
  Swatch& panelColour() { return *engine.find("Popup/Panel")->getComponent<Swatch>(); }
  Listener& listener() { return *popup().getComponent<Listener>(); }

  rt::Engine engine{fiftyFps()};
};

TEST_F(AnimatorTest, PlaysTheDefaultStateCallsItsMethodsAndMovesOn) {
  ASSERT_TRUE(load(kPopup)) << "document failed";
  auto* title = engine.find("Popup/Panel/Title");
  // the start values hold from the moment the state is asked for
  EXPECT_EQ(animator().currentState(), "Show");
  EXPECT_EQ(panel().localScale(), rt::Vec3::zero());
  EXPECT_EQ(panelColour().c.a, 0.0f);
  EXPECT_EQ(title->getComponent<Swatch>()->c.a, 0.0f);  // the fade takes in the children

  engine.runFrames(5);  // 0.1 s
  EXPECT_EQ(listener().calls, (std::vector<std::string>{"enableCollider@0.10"}));
  EXPECT_NEAR(panelColour().c.a, 0.5f, 1e-4f);
  engine.runFrames(5);
  EXPECT_GT(panel().localScale().x, 1.0f);  // out-back overshoots before it settles
  engine.runFrames(5);  // 0.3 s: the scale has landed; the title moves after it
  EXPECT_EQ(panel().localScale(), rt::Vec3::one());
  EXPECT_TRUE(animator().isPlaying());
  EXPECT_EQ(animator().currentState(), "Show");
  engine.runFrames(5);  // 0.4 s: the state is over
  EXPECT_EQ(title->transform().localPosition(), (rt::Vec3{0, 40, 0}));
  EXPECT_EQ(listener().calls, (std::vector<std::string>{"enableCollider@0.10", "OnShown@0.40"}));
  EXPECT_EQ(animator().currentState(), "Idle");
  engine.runFrames(50);
  EXPECT_EQ(listener().calls.size(), 2u);
  EXPECT_EQ(animator().currentState(), "Idle");
  EXPECT_FALSE(animator().isPlaying());
}

TEST_F(AnimatorTest, LoopingKeyframesRepeatUntilAnotherStatePlays) {
  ASSERT_TRUE(load(kPopup));
  animator().play("Pulse");
  EXPECT_EQ(panelColour().c.a, 0.6f);
  engine.runFrames(5);  // 0.1 s: halfway down the first key's slope
  EXPECT_NEAR(panelColour().c.a, 0.3f, 1e-4f);
  EXPECT_NEAR(panel().localPosition().x, 1.0f, 1e-4f);
  engine.runFrames(25);  // 0.6 s: a lap
  engine.runFrames(40);  // 1.4 s: second lap, between the middle keys
  EXPECT_NEAR(panelColour().c.a, 0.0f, 1e-5f);
  EXPECT_NEAR(panel().localPosition().x, 2.0f, 1e-3f);
  engine.runFrames(20);  // 1.8 s: three laps, back at the first key
  EXPECT_NEAR(panelColour().c.a, 0.6f, 1e-4f);
  EXPECT_TRUE(animator().isPlaying());
  EXPECT_EQ(animator().currentState(), "Pulse");

  // playing the current state again changes nothing; restart does
  engine.runFrames(5);
  animator().play("Pulse");
  EXPECT_NEAR(panelColour().c.a, 0.3f, 1e-4f);
  animator().play("Pulse", true);
  EXPECT_EQ(panelColour().c.a, 0.6f);

  animator().play("Hidden");
  engine.runFrames(5);
  EXPECT_EQ(panel().localScale(), rt::Vec3::zero());
  EXPECT_FALSE(animator().isPlaying());
  float a = panelColour().c.a;
  engine.runFrames(30);
  EXPECT_EQ(panelColour().c.a, a);  // the pulse is over
}

TEST_F(AnimatorTest, AMethodAtTheEndMayPlayAnotherStateInsteadOfTheNext) {
  ASSERT_TRUE(load(kPopup));
  animator().play("Spin");
  engine.runFrames(5);  // 0.1 s of an in-quad quarter turn: a quarter of the way
  EXPECT_NEAR(panel().localEulerAngles().z, 22.5f, 1e-2f);
  engine.runFrames(5);
  EXPECT_EQ(listener().calls.back(), "replay");
  EXPECT_EQ(animator().currentState(), "Hidden");
}

TEST_F(AnimatorTest, DisabledAnimatorStartsWhenEnabledAndRestartsFromItsDefault) {
  ASSERT_TRUE(load(kPopup));
  rt::GameObject& p = popup();
  rt::Animator& anim = animator();
  rt::Transform& pan = panel();
  engine.runFrames(30);
  p.setActive(false);
  anim.play("Hidden");
  EXPECT_EQ(pan.localScale(), rt::Vec3::one());  // waits for the object
  p.setActive(true);
  engine.runFrames(5);
  EXPECT_EQ(pan.localScale(), rt::Vec3::zero());

  p.setActive(false);
  p.setActive(true);
  EXPECT_EQ(anim.currentState(), "Show");
  EXPECT_EQ(pan.localScale(), rt::Vec3::zero());
}

TEST_F(AnimatorTest, DestroyedMidStateItCallsNothing) {
  ASSERT_TRUE(load(kPopup));
  engine.runFrames(2);
  engine.destroy(popup());
  engine.runFrames(30);
  EXPECT_EQ(engine.find("Popup"), nullptr);
  EXPECT_EQ(engine.module<rt::Tweens>()->activeCount(), 0u);
}

TEST_F(AnimatorTest, BadStatesAreReportedWithTheirPlace) {
  struct Case {
    const char* state;
    const char* message;
  };
  const Case cases[] = {
      {R"({"name": "A", "tweens": [{"tween": "grow", "to": 1, "duration": 1}]})", "unknown tween 'grow'"},
      {R"({"name": "A", "tweens": [{"tween": "scale", "to": 1, "duration": 1, "ease": "outWards"}]})",
       "unknown ease 'outWards'"},
      {R"({"name": "A", "tweens": [{"tween": "fade", "to": [1, 2], "duration": 1}]})", "\"to\""},
      {R"({"name": "A", "tweens": [{"tween": "move", "to": [1, 2, 3]}]})", "\"duration\" is missing"},
      {R"({"name": "A", "keyframes": [{"property": "alpha", "keys": [{"time": 1, "value": 1}, {"time": 0.5, "value": 0}]}]})",
       "never go back"},
      {R"({"name": "A", "keyframes": [{"property": "size", "keys": [{"time": 0, "value": 1}]}]})",
       "unknown keyframe property 'size'"},
      {R"({"name": "A", "events": [{"time": 1}]})", "\"method\" is missing"},
      {R"({"name": "A", "tweens": [{"tween": "scale", "to": 1, "duration": 1, "eas": "outBack"}]})",
       "unknown key \"eas\""},
      {R"({"name": "A", "looping": true})", "unknown key \"looping\""},
  };
  for (const Case& c : cases) {
    std::string doc = std::string(R"({"objects": [{"name": "X", "components": [{"type": "Animator", "states": [)") +
                      c.state + "]}]}]}";
    rt::DocumentResult r = load(doc.c_str());
    EXPECT_FALSE(r) << c.state;
    EXPECT_NE(r.error.find("state 'A'"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

TEST_F(AnimatorTest, UnknownStatesTargetsAndMethodsAreLogged) {
  rt::LogCapture log;
  ASSERT_TRUE(load(R"({"objects": [{"name": "X", "components": [{"type": "Animator", "states": [
      {"name": "Go", "onEnd": "nobodyHasThis", "tweens": [{"tween": "scale", "target": "Missing", "to": 2, "duration": 0.1}]}]}]}]})"));
  auto& a = *engine.find("X")->getComponent<rt::Animator>();
  a.play("Gone");
  EXPECT_TRUE(log.contains("no state named 'Gone'"));
  a.play("Go");
  EXPECT_TRUE(log.contains("no child 'Missing'"));
  engine.runFrames(3);
  EXPECT_TRUE(log.contains("method 'nobodyHasThis'"));
}

}  // namespace
