#include "runtime/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/engine.h"
#include "runtime/input/mouse_handler.h"
#include "runtime/log.h"
#include "runtime/input/scripted_input.h"
#include "runtime/physics/physics.h"
#include "runtime/render/camera.h"
#include "runtime/render/image.h"
#include "runtime/render/screen.h"
#include "runtime/ui/button.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/rect_transform.h"

namespace {

struct Ui {
  rt::Engine engine;
  rt::EventSystem& events = rt::addEventSystem(engine);
  rt::ScriptedInput script{engine};

  rt::GameObject& canvas(const char* name, int order = 0) {
    auto& o = engine.createObject(name);
    o.addComponent<rt::RectTransform>();
    o.addComponent<rt::Canvas>().sortingOrder = order;
    return o;
  }
  // A button of the given size centred at a screen point of the 1920x1080 canvas.
  rt::Button& button(rt::GameObject& parent, const char* name, rt::Vec2 centre, rt::Vec2 size, int* clicks) {
    auto& o = engine.createObject(name, &parent.transform());
    auto& r = o.addComponent<rt::RectTransform>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = size;
    r.setAnchoredPosition(centre);
    o.addComponent<rt::Image>();
    auto& b = o.addComponent<rt::Button>();
    b.fadeDuration = 0;
    if (clicks) b.onClick.addListener([clicks] { ++*clicks; });
    return b;
  }
};

TEST(UiRouting, TopButtonTakesTheTouchAndTheOneBelowDoesNot) {
  Ui ui;
  auto& root = ui.canvas("Canvas");
  int below = 0, above = 0;
  ui.button(root, "Below", {500, 500}, {300, 300}, &below);
  ui.button(root, "Above", {600, 600}, {300, 300}, &above);
  ui.script.tap(650, 650).tap(420, 420).wait(1);
  ui.script.run();
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 1);
  // the overlap belongs to the later sibling
  ui.script.tap(550, 550).wait(1);
  ui.script.run();
  EXPECT_EQ(above, 2);
  EXPECT_EQ(below, 1);
}

TEST(UiRouting, TwoFingersPressTwoButtonsAtOnce) {
  Ui ui;
  auto& root = ui.canvas("Canvas");
  int left = 0, right = 0;
  ui.button(root, "L", {300, 300}, {200, 200}, &left);
  ui.button(root, "R", {1500, 300}, {200, 200}, &right);
  ui.script.simultaneously([&] {
    ui.script.press(300, 300, 1).hold(3, 1).release(1);
    ui.script.press(1500, 300, 2).moveTo(1700, 300, 2, 2).release(2);
  });
  ui.script.wait(1).run();
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 0);  // the second finger slid off before it lifted
}

TEST(UiRouting, HigherSortingOrderWinsWhateverTheSceneOrder) {
  Ui ui;
  auto& front = ui.canvas("Front", 5);
  auto& back = ui.canvas("Back", 0);
  int f = 0, b = 0;
  ui.button(front, "F", {500, 500}, {200, 200}, &f);
  ui.button(back, "B", {500, 500}, {200, 200}, &b);
  ui.script.tap(500, 500).wait(1);
  ui.script.run();
  EXPECT_EQ(f, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(ui.events.interfaceObjectsAt({500, 500}).size(), 2u);
  EXPECT_EQ(ui.events.interfaceObjectsAt({500, 500}).front()->name(), "F");
}

TEST(UiRouting, ClickNeedsPressAndReleaseInside) {
  Ui ui;
  auto& root = ui.canvas("Canvas");
  int clicks = 0;
  auto& b = ui.button(root, "B", {500, 500}, {200, 200}, &clicks);
  struct Case {
    const char* what;
    rt::Vec2 from, to;
    int clicks;
  };
  for (Case c : {Case{"inside to inside", {450, 450}, {550, 550}, 1}, Case{"inside to outside", {500, 500}, {800, 500}, 0},
                 Case{"outside to inside", {800, 500}, {500, 500}, 0}}) {
    SCOPED_TRACE(c.what);
    clicks = 0;
    ui.script.press(c.from.x, c.from.y).moveTo(c.to.x, c.to.y, 3).release().wait(1);
    ui.script.run();
    EXPECT_EQ(clicks, c.clicks);
  }
  // pressed look while held over it, normal once released
  ui.script.press(500, 500);
  ui.engine.runFrame();
  EXPECT_EQ(b.currentState(), rt::Selectable::State::Pressed);
  auto* image = b.gameObject().getComponent<rt::Image>();
  EXPECT_EQ(image->color(), b.pressedColor);
  ui.script.release().wait(1);
  ui.script.run();
  EXPECT_NE(b.currentState(), rt::Selectable::State::Pressed);
}

TEST(UiRouting, DisabledButtonIgnoresTouchesAndShowsItsTint) {
  Ui ui;
  auto& root = ui.canvas("Canvas");
  int clicks = 0;
  auto& b = ui.button(root, "B", {500, 500}, {200, 200}, &clicks);
  auto* image = b.gameObject().getComponent<rt::Image>();
  image->setColor({1, 0.5f, 0, 1});
  ui.engine.runFrame();
  b.setInteractable(false);
  ui.script.tap(500, 500).wait(1);
  ui.script.run();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b.currentState(), rt::Selectable::State::Disabled);
  rt::Color want{1 * 0.784f, 0.5f * 0.784f, 0, 0.5f};
  EXPECT_NEAR(image->color().r, want.r, 1e-4f);
  EXPECT_NEAR(image->color().g, want.g, 1e-4f);
  EXPECT_NEAR(image->color().a, want.a, 1e-4f);
  // it still blocks the touch
  EXPECT_TRUE(ui.events.interfaceObjectAt({500, 500}));
  ui.script.hover(1500, 900);
  ui.engine.runFrame();
  b.setInteractable(true);
  EXPECT_EQ(image->color(), (rt::Color{1, 0.5f, 0, 1}));
  ui.script.tap(500, 500).wait(1);
  ui.script.run();
  EXPECT_EQ(clicks, 1);
}

TEST(UiRouting, AButtonDestroyedWhilePressedIsForgotten) {
  Ui ui;
  auto& root = ui.canvas("Canvas");
  int clicks = 0;
  auto& b = ui.button(root, "B", {500, 500}, {200, 200}, &clicks);
  ui.script.press(500, 500);
  ui.engine.runFrame();
  ui.engine.destroy(b.gameObject());
  ui.engine.runFrame();
  // a new button where the old one was: the old press is not its press
  ui.button(root, "C", {500, 500}, {200, 200}, &clicks);
  ui.script.release().wait(1);
  ui.script.run();
  EXPECT_EQ(clicks, 0);
  ui.script.tap(500, 500).wait(1);
  ui.script.run();
  EXPECT_EQ(clicks, 1);
}

struct TestPopup : rt::Behaviour {
  const char* typeName() const override { return "TestPopup"; }
  virtual void show(bool v) { shown.push_back(v); }
  std::vector<bool> shown;
};
struct TestNotice : TestPopup {
  const char* typeName() const override { return "TestNotice"; }
};

TEST(UiRouting, DocumentBoundCallsRunRegisteredMethods) {
  struct Menu : rt::Behaviour {
    const char* typeName() const override { return "TestMenu"; }
    void play(int stake) { stakes.push_back(stake); }
    std::vector<int> stakes;
  };
  rt::UiActions::add<Menu>("TestMenu", "play", &Menu::play);
  rt::UiActions::add<TestPopup>("TestPopup", "show", &TestPopup::show);
  Ui ui;
  auto& root = ui.canvas("Canvas");
  auto& menu = ui.engine.createObject("Menu").addComponent<Menu>();
  auto& notice = ui.engine.createObject("Notice").addComponent<TestNotice>();
  auto& b = ui.button(root, "B", {500, 500}, {200, 200}, nullptr);
  b.onClick.calls.push_back({&menu.gameObject(), "TestMenu", "play", rt::Json(1000)});
  b.onClick.calls.push_back({&menu.gameObject(), "TestMenu", "missing", {}});
  // a method registered on the base type serves the derived popup, named either way
  b.onClick.calls.push_back({&notice.gameObject(), "TestPopup", "show", rt::Json(true)});
  b.onClick.calls.push_back({&notice.gameObject(), "TestNotice", "show", rt::Json(false)});
  // a wrong argument is refused, not forced
  b.onClick.calls.push_back({&menu.gameObject(), "TestMenu", "play", rt::Json("lots")});
  rt::LogCapture log;
  ui.script.tap(500, 500).wait(1);
  ui.script.run();
  EXPECT_EQ(menu.stakes, std::vector<int>{1000});
  EXPECT_EQ(notice.shown, (std::vector<bool>{true, false}));
  EXPECT_TRUE(log.contains("TestMenu.missing"));
  EXPECT_TRUE(log.contains("not called"));
}

// Records the world calls an object gets.
class Picked : public rt::Behaviour, public rt::MouseHandler {
 public:
  std::vector<std::string> calls;
  void onMouseDown() override { calls.push_back("down"); }
  void onMouseDrag() override { calls.push_back("drag"); }
  void onMouseUp() override { calls.push_back("up"); }
  void onMouseUpAsButton() override { calls.push_back("upAsButton"); }
  void onMouseEnter() override { calls.push_back("enter"); }
  void onMouseExit() override { calls.push_back("exit"); }
};

TEST(UiRouting, TouchesTheInterfaceDidNotTakeReachTheWorld) {
  Ui ui;
  rt::addPhysics(ui.engine);
  auto& cam = ui.engine.createObject("Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 0, -10});
  cam.addComponent<rt::Camera>().orthographicSize = 5;
  auto& ball = ui.engine.createObject("CueBall");
  ball.addComponent<rt::SphereCollider>().setRadius(0.5f);
  auto& log = ball.addComponent<Picked>();
  // a button over the left part of the screen, away from the ball
  auto& root = ui.canvas("Canvas");
  int clicks = 0;
  ui.button(root, "B", {200, 540}, {300, 300}, &clicks);

  // a finger (not the mouse) on the ball at the screen's centre
  const int finger = 1;
  ui.script.press(960, 540, finger).moveTo(1000, 540, 2, finger).release(finger).wait(1);
  ui.script.run();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"down", "enter", "drag", "drag", "up", "upAsButton", "exit"}));

  // dragged off the ball, the press still ends on the ball, but is no button press
  log.calls.clear();
  ui.script.press(960, 540, finger).moveTo(1500, 540, 1, finger).release(finger).wait(1);
  ui.script.run();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"down", "enter", "drag", "exit", "up"}));

  // a touch that begins on the button never reaches the ball, even over it
  log.calls.clear();
  ui.script.press(200, 540, finger).moveTo(960, 540, 2, finger).release(finger).wait(1);
  ui.script.run();
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(clicks, 0);

  // the touch's owner can be asked during the frames it lives
  ui.script.press(200, 540, finger);
  ui.engine.runFrame();
  EXPECT_TRUE(ui.events.isPointerOverInterface(0));
  EXPECT_TRUE(ui.events.pointerTakenByInterface(0));
  ui.script.moveTo(960, 540, 1, finger).release(finger);
  ui.engine.runFrame();
  EXPECT_FALSE(ui.events.isPointerOverInterface(0));
  EXPECT_TRUE(ui.events.pointerTakenByInterface(0));
  ui.engine.runFrame();
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(ui.events.worldObjectUnderPointer(), nullptr);
}

}  // namespace
