#include "runtime/render/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "render_fixture.h"

namespace {

namespace fs = std::filesystem;

// The game program next to the tests: build/app/pool.
fs::path poolProgram() { return rendertest::buildAssets().parent_path() / "app" / "pool"; }

struct PoolRun {
  int code;
  std::string output;
};

PoolRun run(const std::string& args, const fs::path& scratch) {
  fs::path out = scratch / "output.txt";
  std::string cmd = "'" + poolProgram().string() + "' " + args + " > '" + out.string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str()};
}

class ScreenshotCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(poolProgram())) GTEST_SKIP() << "the pool program is not built in this tree";
    scratch_ = fs::temp_directory_path() / ("pool_shot_" + std::to_string(::getpid()));
    fs::create_directories(scratch_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  fs::path scratch_;
};

TEST_F(ScreenshotCommand, WritesAPngOfTheAskedSizeWithNoDisplay) {
  fs::path shot = scratch_ / "check.png";
  PoolRun r = run("--screenshot '" + shot.string() + "' --scene RenderCheck --size 640x360 --frames 3 --data-dir '" +
                  (scratch_ / "data").string() + "'",
              scratch_);
  ASSERT_EQ(r.code, 0) << r.output;
  rt::PixelImage img;
  std::string error;
  ASSERT_TRUE(rt::PixelImage::load(shot, img, error)) << error;
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 360);
  // the table's green cloth fills the middle
  rt::Color mid = img.at(320, 260);
  EXPECT_GT(mid.g, mid.r + 0.15f);
  EXPECT_GT(mid.g, mid.b + 0.15f);
}

// The build's assets with one file spoilt: start-up stops and names it.
class SpoiltAsset : public ScreenshotCommand, public ::testing::WithParamInterface<const char*> {};

TEST_P(SpoiltAsset, StopsStartUpNamingIt) {
  const fs::path spoilt = GetParam();
  fs::path assets = scratch_ / "assets";
  fs::create_directories(assets / spoilt.parent_path());
  for (const auto& e : fs::directory_iterator(rendertest::buildAssets())) {
    if (e.path().filename() != spoilt.parent_path()) fs::create_symlink(e.path(), assets / e.path().filename());
  }
  for (const auto& e : fs::directory_iterator(rendertest::buildAssets() / spoilt.parent_path())) {
    if (e.path().filename() != spoilt.filename()) fs::create_symlink(e.path(), assets / spoilt.parent_path() / e.path().filename());
  }
  std::ofstream(assets / spoilt) << "not a picture";
  PoolRun r = run("--screenshot '" + (scratch_ / "x.png").string() + "' --scene RenderCheck --frames 1 --assets '" +
                      assets.string() + "' --data-dir '" + (scratch_ / "data").string() + "'",
                  scratch_);
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find(spoilt.string()), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(scratch_ / "x.png"));
}

INSTANTIATE_TEST_SUITE_P(Files, SpoiltAsset, ::testing::Values("textures/table_0.png", "fonts/Inter-Bold.otf"));

}  // namespace
