#include "runtime/render/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "render_fixture.h"
#include "runtime/render/sprite_renderer.h"

namespace {

// The window backend needs a display. Without one the test runs itself again
// under xvfb-run, which gives it a virtual one.
TEST(WindowBackend, DrawsWhatTheHeadlessRendererDraws) {
  if (!std::getenv("DISPLAY")) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no display and no xvfb-run";
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // the display libraries keep a little memory to the end; that is not what this test is about
    std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" xvfb-run -a -s '-screen 0 800x600x24' '" + self.string() +
                      "' --gtest_filter=WindowBackend.DrawsWhatTheHeadlessRendererDraws > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "the window test failed under xvfb-run: " << cmd;
    return;
  }
  rt::EngineConfig config;
  config.assetRoot = rendertest::buildAssets();
  rt::Engine engine(std::move(config));
  std::string error;
  auto window = rt::Renderer::createWindow("render test", 320, 180, error);
  ASSERT_TRUE(window) << error;
  window->setKeepFrames(true);
  ASSERT_TRUE(window->loadSettings(rendertest::buildAssets(), error)) << error;
  rt::Renderer* r = window.get();
  engine.addModule(std::move(window));
  auto& cam = engine.createObject("Main Camera");
  cam.transform().setPosition({0, 0, -10});
  auto& camera = cam.addComponent<rt::Camera>();
  camera.orthographicSize = 5;
  camera.backgroundColor = {0, 0, 1, 1};
  auto& o = engine.createObject("Square");
  o.addComponent<rt::SpriteRenderer>().setColor({1, 0, 0, 1});  // a plain 1 x 1 unit square
  engine.runFrames(2);
  rt::PixelImage f = r->readPixels();
  ASSERT_EQ(f.width, r->width());
  ASSERT_FALSE(f.empty());
  EXPECT_TRUE(rendertest::near(f.at(f.width / 2, f.height / 2), {1, 0, 0, 1}, 0.05f)) << rendertest::describe(f.at(f.width / 2, f.height / 2));
  EXPECT_TRUE(rendertest::near(f.at(5, 5), {0, 0, 1, 1}, 0.05f));
}

}  // namespace
