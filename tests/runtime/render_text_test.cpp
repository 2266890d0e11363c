#include "runtime/render/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "render_fixture.h"
#include "runtime/log.h"

namespace {

using rendertest::RenderFixture;

struct Script {
  const char* name;
  const char* text;
};

class TextScripts : public RenderFixture, public ::testing::WithParamInterface<Script> {};

int litPixels(const rt::PixelImage& f, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += f.at(x, y).r > 0.5f;
  }
  return n;
}

// Every script the players' names come in shows real letters: some font of
// the chain has each character, and the letters cover part of the box.
TEST_P(TextScripts, DrawLettersWithNoMissingCharacter) {
  start(800, 200);
  rt::LogCapture log;
  auto& o = engine_->createObject("Name");
  auto& t = o.addComponent<rt::Text>();
  t.setText(GetParam().text);
  t.fontSize = 48;
  t.rect = rt::ScreenRect(20, 50, 760, 100);
  t.alignment = rt::TextAnchor::MiddleLeft;
  rt::PixelImage f = frame();
  int lit = litPixels(f, 0, 0, 800, 200);
  EXPECT_GT(lit, 400) << GetParam().name;
  EXPECT_FALSE(log.contains("no font has the character")) << GetParam().name;
  EXPECT_TRUE(renderer_->assetErrors().empty());
  EXPECT_GT(t.preferredWidth(), 40.0f);
  EXPECT_LT(t.preferredWidth(), 760.0f);
}

INSTANTIATE_TEST_SUITE_P(Names, TextScripts,
                         ::testing::Values(Script{"Latin", "Player Ünal"}, Script{"Cyrillic", "Дмитрий Соколов"},
                                           Script{"Thai", "สมชาย ใจดี"}, Script{"Japanese", "さくら"},
                                           Script{"Chinese", "王伟"}, Script{"Mixed", "Mei 美 กุ้ง Ива"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderFixture, TextAlignsInsideItsRectangle) {
  start(600, 200);
  auto& o = engine_->createObject("Label");
  auto& t = o.addComponent<rt::Text>();
  t.setText("Your turn");
  t.fontSize = 40;
  t.rect = rt::ScreenRect(0, 0, 600, 200);
  t.alignment = rt::TextAnchor::UpperLeft;
  rt::PixelImage f = frame();
  EXPECT_GT(litPixels(f, 0, 0, 300, 100), 100);
  EXPECT_EQ(litPixels(f, 300, 0, 600, 200), 0);
  t.alignment = rt::TextAnchor::LowerRight;
  f = frame();
  EXPECT_EQ(litPixels(f, 0, 0, 300, 200), 0);
  EXPECT_GT(litPixels(f, 300, 100, 600, 200), 100);
}

TEST_F(RenderFixture, WrappedTextGrowsDownAndKeepsInsideTheWidth) {
  start(400, 400);
  auto& o = engine_->createObject("Rules");
  auto& t = o.addComponent<rt::Text>();
  t.setText("The player who pockets the eight ball wins the game");
  t.fontSize = 30;
  t.rect = rt::ScreenRect(0, 0, 200, 400);
  const float oneLine = t.preferredHeight(0);
  const float wrapped = t.preferredHeight(200);
  EXPECT_GT(wrapped, 3 * oneLine);
  EXPECT_GT(t.preferredWidth(), 400.0f);
  rt::PixelImage f = frame();
  EXPECT_EQ(litPixels(f, 202, 0, 400, 400), 0);
  EXPECT_GT(litPixels(f, 0, 3 * static_cast<int>(oneLine), 200, 400), 50);

  // a Chinese sentence has no spaces and still breaks between characters
  t.setText("王伟王伟王伟王伟王伟王伟王伟王伟");
  EXPECT_GT(t.preferredHeight(200), 2 * t.preferredHeight(0));
}

TEST_F(RenderFixture, OutlineDrawsItsColourAroundTheLetters) {
  start(300, 120, 5, {0, 0, 1, 1});
  auto& o = engine_->createObject("Score");
  auto& t = o.addComponent<rt::Text>();
  t.setText("88");
  t.fontSize = 60;
  t.bold = true;
  t.rect = rt::ScreenRect(0, 0, 300, 120);
  t.alignment = rt::TextAnchor::MiddleCenter;
  t.setColor(rt::Color::white());
  t.outlineWidth = 3;
  t.outlineColor = {1, 0, 0, 1};
  rt::PixelImage f = frame();
  int white = 0, red = 0;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      rt::Color c = f.at(x, y);
      white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
      red += c.r > 0.9f && c.g < 0.1f && c.b < 0.1f;
    }
  }
  EXPECT_GT(white, 200);
  EXPECT_GT(red, 200);
}

TEST_F(RenderFixture, UnreadableFontIsNamedAndTextsFallBack) {
  start(300, 100);
  auto broken = scratch_ / "broken.otf";
  std::ofstream(broken) << "not a font";
  rt::RenderSettings settings = renderer_->settings();
  settings.fontFamilies["Broken"] = {broken.string(), "", ""};
  settings.defaultFont = "Broken";
  renderer_->setSettings(settings);
  rt::LogCapture log;
  EXPECT_FALSE(renderer_->preloadFonts());
  auto errors = renderer_->assetErrors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), broken.string()), errors.end());
  // the texts still show, in the fallback fonts
  auto& o = engine_->createObject("Name");
  auto& t = o.addComponent<rt::Text>();
  t.setText("สมชาย");
  t.rect = rt::ScreenRect(0, 0, 300, 100);
  EXPECT_GT(litPixels(frame(), 0, 0, 300, 100), 100);
}

TEST_F(RenderFixture, BoldAndLayoutScaleChangeTheMeasuredWidth) {
  start(400, 200);
  auto& o = engine_->createObject("Gold");
  auto& t = o.addComponent<rt::Text>();
  t.setText("2,000,000");
  t.fontSize = 32;
  const float regular = t.preferredWidth();
  t.bold = true;
  EXPECT_GT(t.preferredWidth(), regular);
  // measured in layout units: a layout scale of 2 draws twice as large but measures about the same
  t.rect.scale = 2;
  EXPECT_NEAR(t.preferredWidth(), regular * 1.05f, regular * 0.1f);
}

}  // namespace
