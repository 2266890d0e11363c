#include "runtime/input/input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/engine.h"
#include "runtime/render/image.h"
#include "runtime/render/renderer.h"
#include "runtime/render/text.h"
#include "runtime/ui/button.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/input_field.h"
#include "runtime/ui/rect_transform.h"

namespace {

constexpr const char* kTitle = "pool input window test";

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0; }

// Real X events into a real window: the mouse, the keyboard and text entry
// take the way a player's do. Without a display the test runs itself again
// under xvfb-run; xdotool plays the player.
TEST(InputWindow, MouseKeysAndTextReachTheGameThroughTheWindow) {
  if (!std::getenv("DISPLAY")) {
    if (!have("xvfb-run") || !have("xdotool")) GTEST_SKIP() << "no display, or no xvfb-run and xdotool";
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" xvfb-run -a -s '-screen 0 800x600x24' '" + self.string() +
                      "' --gtest_filter=InputWindow.MouseKeysAndTextReachTheGameThroughTheWindow > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "the window input test failed under xvfb-run: " << cmd;
    return;
  }
  if (!have("xdotool")) GTEST_SKIP() << "no xdotool to press keys with";
  rt::Engine engine;
  std::string error;
  auto window = rt::Renderer::createWindow(kTitle, 320, 180, error);
  ASSERT_TRUE(window) << error;
  engine.addModule(std::move(window));
  rt::addEventSystem(engine);

  // a 1920x1080 layout on a 320x180 window: a sixth of the size
  auto& root = engine.createObject("Canvas");
  root.addComponent<rt::RectTransform>();
  root.addComponent<rt::Canvas>();
  auto& top = engine.createObject("TopLeft", &root.transform());
  auto& tr = top.addComponent<rt::RectTransform>();
  tr.anchorMin = tr.anchorMax = tr.pivot = {0, 1};
  tr.sizeDelta = {600, 300};
  tr.setAnchoredPosition({0, 0});
  top.addComponent<rt::Image>();
  int clicks = 0;
  top.addComponent<rt::Button>().onClick.addListener([&] { ++clicks; });
  auto& fieldObj = engine.createObject("Field", &root.transform());
  auto& fr = fieldObj.addComponent<rt::RectTransform>();
  fr.anchorMin = fr.anchorMax = fr.pivot = {1, 0};
  fr.sizeDelta = {900, 300};
  fr.setAnchoredPosition({0, 0});
  fieldObj.addComponent<rt::Image>();
  auto& field = fieldObj.addComponent<rt::InputField>();

  bool sawBack = false;
  rt::Vec3 pointer;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      engine.runFrame();
      if (rt::Input::backPressed()) sawBack = true;
      if (rt::Input::getMouseButton(0)) pointer = rt::Input::mousePosition();
    }
  };
  frames(5);
  auto xdo = [](const std::string& args) {
    std::string cmd = std::string("xdotool search --sync --name '") + kTitle + "' " + args + " > /dev/null 2>&1";
    return std::system(cmd.c_str());
  };
  // window points from the top-left: (30, 20) is inside the top-left button
  ASSERT_EQ(xdo("mousemove --window %1 30 20 mousedown 1"), 0);
  frames(5);
  ASSERT_EQ(xdo("mouseup 1"), 0);
  frames(5);
  EXPECT_EQ(clicks, 1);
  // screen pixels from the bottom-left
  EXPECT_NEAR(pointer.x, 30, 1.5f);
  EXPECT_NEAR(pointer.y, 180 - 20, 1.5f);

  // the field in the bottom-right corner takes the keyboard
  ASSERT_EQ(xdo("mousemove --window %1 300 170 click 1"), 0);
  frames(5);
  ASSERT_TRUE(field.isFocused());
  EXPECT_TRUE(rt::Input::textInputActive());
  ASSERT_EQ(std::system("xdotool type --delay 20 'Ab1' > /dev/null 2>&1"), 0);
  frames(5);
  ASSERT_EQ(std::system("xdotool key BackSpace > /dev/null 2>&1"), 0);
  frames(5);
  EXPECT_EQ(field.text(), "Ab");
  ASSERT_EQ(std::system("xdotool key Escape > /dev/null 2>&1"), 0);
  frames(5);
  EXPECT_TRUE(sawBack);
  EXPECT_FALSE(field.isFocused());
}

}  // namespace
