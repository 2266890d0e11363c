#include "runtime/render/renderer.h"

#include <gtest/gtest.h>

#include "render_fixture.h"
#include "runtime/log.h"
#include "runtime/render/ball_renderer.h"
#include "runtime/render/image.h"
#include "runtime/render/line_renderer.h"
#include "runtime/render/sprite_renderer.h"

namespace {

using rendertest::describe;
using rendertest::near;
using rendertest::RenderFixture;

const rt::Color kRed{1, 0, 0, 1};
const rt::Color kBlue{0, 0, 1, 1};
const rt::Color kGreen{0, 1, 0, 1};

struct PlacementCase {
  int width, height;
};

class SpritePlacement : public RenderFixture, public ::testing::WithParamInterface<PlacementCase> {};

// A 0.2-unit square at (2, 1): its centre lands where the camera says, for 16:9 and 2:1 screens.
TEST_P(SpritePlacement, LandsOnThePixelTheCameraGives) {
  const auto [w, h] = GetParam();
  start(w, h, 5);
  auto& o = engine_->createObject("Square");
  o.transform().setPosition({2, 1, 0});
  auto& sr = o.addComponent<rt::SpriteRenderer>();
  sr.setSprite(picture("red", 20, 20, kRed));
  sr.pixelsPerUnit = 100;
  rt::PixelImage img = frame();
  ASSERT_EQ(img.width, w);
  ASSERT_EQ(img.height, h);

  const float k = h / 10.0f;  // pixels per world unit
  const float cx = w / 2.0f + 2 * k, cy = h / 2.0f - 1 * k;
  rt::Vec3 s = camera_->worldToScreenPoint({2, 1, 0});
  EXPECT_NEAR(s.x, cx, 0.01);
  EXPECT_NEAR(h - s.y, cy, 0.01);  // screen points count from the bottom
  const float half = 0.1f * k;
  EXPECT_TRUE(near(img.at(int(cx), int(cy)), kRed)) << describe(img.at(int(cx), int(cy)));
  EXPECT_TRUE(near(img.at(int(cx - half + 1), int(cy - half + 1)), kRed));
  EXPECT_TRUE(near(img.at(int(cx + half - 2), int(cy + half - 2)), kRed));
  EXPECT_TRUE(near(img.at(int(cx - half - 2), int(cy)), rt::Color::black()));
  EXPECT_TRUE(near(img.at(int(cx + half + 2), int(cy)), rt::Color::black()));
  EXPECT_TRUE(near(img.at(int(cx), int(cy - half - 2)), rt::Color::black()));
  EXPECT_TRUE(near(img.at(int(cx), int(cy + half + 2)), rt::Color::black()));
}

INSTANTIATE_TEST_SUITE_P(Aspects, SpritePlacement, ::testing::Values(PlacementCase{1920, 1080}, PlacementCase{1200, 600}));

struct SortCase {
  const char* what;
  const char* layerA;
  int orderA;
  float zA;
  const char* layerB;
  int orderB;
  float zB;
  bool aOnTop;
};

class Sorting : public RenderFixture, public ::testing::WithParamInterface<SortCase> {};

// Two squares over each other (A made first): layer, then order, then z decide which shows.
TEST_P(Sorting, DecidesWhichIsOnTop) {
  const SortCase& c = GetParam();
  start(400, 400, 5);
  auto add = [&](const char* name, rt::Color col, const char* layer, int order, float z) {
    auto& o = engine_->createObject(name);
    o.transform().setPosition({0, 0, z});
    auto& sr = o.addComponent<rt::SpriteRenderer>();
    sr.setSprite(picture(name, 100, 100, col));
    sr.sortingLayerName = layer;
    sr.sortingOrder = order;
  };
  add("A", kRed, c.layerA, c.orderA, c.zA);
  add("B", kBlue, c.layerB, c.orderB, c.zB);
  rt::PixelImage img = frame();
  rt::Color centre = img.at(200, 200);
  EXPECT_TRUE(near(centre, c.aOnTop ? kRed : kBlue)) << c.what << ": " << describe(centre);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sorting,
    ::testing::Values(SortCase{"later layer wins over order", "Balls", 0, 0, "tableLayer", 50, 0, true},
                      SortCase{"higher order wins in a layer", "Default", 3, 0, "Default", 2, 0, true},
                      SortCase{"higher order wins over z", "Default", 1, 5, "Default", 0, -5, true},
                      SortCase{"same order: nearer (smaller z) on top", "Default", 0, 1, "Default", 0, -1, false},
                      SortCase{"same everything: the later enabled on top", "Default", 0, 0, "Default", 0, 0, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(RenderFixture, TranslucentSpriteBlendsWithWhatIsUnder) {
  start(200, 200, 5, kBlue);
  auto& o = engine_->createObject("Half");
  auto& sr = o.addComponent<rt::SpriteRenderer>();
  sr.setSprite(picture("white", 100, 100, rt::Color::white()));
  sr.setColor({1, 0, 0, 0.5f});
  rt::Color c = frame().at(100, 100);
  EXPECT_TRUE(near(c, {0.5f, 0, 0.5f, 1}, 4.0f / 255)) << describe(c);
  EXPECT_NEAR(c.a, 1.0f, 0.01);  // the frame itself stays opaque
}

TEST_F(RenderFixture, AHoleInsideAPictureShowsWhatLiesUnder) {
  // an opaque picture with a transparent slot in it, over a red one: the
  // slot shows red (the opaque fast path once copied the hole over it)
  start(200, 200, 0.5f, kBlue);  // the 100-pixel pictures (one unit) fill the frame
  rt::PixelImage pic = rt::PixelImage::filled(100, 100, kGreen);
  for (int y = 20; y < 80; ++y) {
    for (int x = 70; x < 80; ++x) pic.set(x, y, {0, 0, 0, 0});
  }
  std::string error, file = (scratch_ / "slotted.png").string();
  ASSERT_TRUE(pic.savePng(file, error)) << error;
  auto& under = engine_->createObject("Under");
  auto& red = under.addComponent<rt::SpriteRenderer>();
  red.setSprite(picture("red", 100, 100, kRed));
  red.sortingOrder = 0;
  auto& over = engine_->createObject("Over");
  auto& slotted = over.addComponent<rt::SpriteRenderer>();
  slotted.setSprite(file);
  slotted.sortingOrder = 1;
  rt::PixelImage f = frame();
  // the slot covers x 140-159 of the frame
  EXPECT_TRUE(near(f.at(150, 100), kRed, 0.05f)) << describe(f.at(150, 100));
  EXPECT_TRUE(near(f.at(60, 100), kGreen, 0.05f)) << describe(f.at(60, 100));
  EXPECT_TRUE(near(f.at(180, 100), kGreen, 0.05f)) << describe(f.at(180, 100));
}

// A menu's opaque backdrop over the whole frame hides the table under it, so
// the table is not drawn; a backdrop that lets anything through keeps it.
TEST_F(RenderFixture, AnOpaqueBackdropOverTheFrameSkipsTheWorldUnderIt) {
  start(200, 100, 5, kBlue);
  auto& table = engine_->createObject("Table");
  table.addComponent<rt::SpriteRenderer>().setSprite(picture("red", 100, 100, kRed));
  auto& menu = engine_->createObject("Backdrop");
  auto& img = menu.addComponent<rt::Image>();
  img.setSprite(picture("green", 16, 16, kGreen));
  img.rect = rt::ScreenRect(0, 0, 200, 100);
  rt::PixelImage f = frame();
  EXPECT_EQ(renderer_->lastFrameStats().worldDrawn, 0);
  EXPECT_TRUE(near(f.at(100, 50), kGreen)) << describe(f.at(100, 50));

  struct Case {
    const char* what;
    rt::ScreenRect rect;
    rt::Color tint;
    rt::Color centre;
  };
  for (const Case& c : {Case{"a pixel short of the right edge", {0, 0, 199, 100}, {1, 1, 1, 1}, kGreen},
                        Case{"see-through", {0, 0, 200, 100}, {1, 1, 1, 0.5f}, {0.5f, 0.5f, 0, 1}}}) {
    img.rect = c.rect;
    img.setColor(c.tint);
    f = frame();
    EXPECT_EQ(renderer_->lastFrameStats().worldDrawn, 1) << c.what;
    EXPECT_TRUE(near(f.at(100, 50), c.centre, 4.0f / 255)) << c.what << ": " << describe(f.at(100, 50));
  }
  // a picture with any transparent pixel does not hide the world either
  rt::PixelImage holed = rt::PixelImage::filled(16, 16, kGreen);
  holed.set(3, 3, {0, 0, 0, 0});
  std::string error;
  ASSERT_TRUE(holed.savePng(scratch_ / "holed.png", error)) << error;
  img.rect = rt::ScreenRect(0, 0, 200, 100);
  img.setColor({1, 1, 1, 1});
  img.setSprite((scratch_ / "holed.png").string());
  frame();
  EXPECT_EQ(renderer_->lastFrameStats().worldDrawn, 1) << "a hole in the backdrop";
}

TEST_F(RenderFixture, RadialFillAtAQuarterCoversOneQuarter) {
  start(400, 400);
  auto& o = engine_->createObject("Clock");
  auto& img = o.addComponent<rt::Image>();
  img.setSprite(picture("white", 64, 64, rt::Color::white()));
  img.type = rt::Image::Type::Filled;
  img.fillMethod = rt::Image::FillMethod::Radial360;
  img.fillOrigin = rt::Image::Top;
  img.fillClockwise = true;
  img.fillAmount = 0.25f;
  img.rect = rt::ScreenRect(100, 100, 200, 200);  // screen pixels 100..300 both ways
  rt::PixelImage f = frame();
  int lit = 0, litOutsideQuarter = 0;
  for (int y = 100; y < 300; ++y) {
    for (int x = 100; x < 300; ++x) {
      if (f.at(x, y).r > 0.5f) {
        ++lit;
        // clockwise from the top: the upper right quarter (top-left origin: x >= 200, y < 200)
        if (!(x >= 199 && y <= 200)) ++litOutsideQuarter;
      }
    }
  }
  EXPECT_NEAR(lit, 10000, 300);
  EXPECT_LT(litOutsideQuarter, 250);
  EXPECT_GT(f.at(250, 150).r, 0.9f);
  EXPECT_LT(f.at(150, 150).r, 0.1f);
  EXPECT_LT(f.at(250, 250).r, 0.1f);

  // counter-clockwise takes the upper left quarter instead
  img.fillClockwise = false;
  f = frame();
  EXPECT_GT(f.at(150, 150).r, 0.9f);
  EXPECT_LT(f.at(250, 150).r, 0.1f);

  // larger fills sweep past the corners: the lit share follows the amount
  img.fillClockwise = true;
  for (float amount : {0.5f, 0.66f, 0.9f}) {
    img.fillAmount = amount;
    f = frame();
    int n = 0;
    for (int y = 100; y < 300; ++y) {
      for (int x = 100; x < 300; ++x) n += f.at(x, y).r > 0.5f;
    }
    EXPECT_NEAR(n / 40000.0f, amount, 0.03f) << "fill " << amount;
  }
}

// A large turned picture: sampled at the nearest texel while it moves (hard
// edges), mixed smoothly once it stays (soft edges); small ones always smooth.
TEST_F(RenderFixture, ATurnedPictureCoversItsTurnedSquareSmoothlyOnceStill) {
  start(600, 600);
  const int n = 420;  // over the size a picture in motion is drawn quickly
  rt::PixelImage pic = rt::PixelImage::filled(n, n, kRed);
  for (int y = 0; y < n; ++y)
    for (int x = n / 2; x < n; ++x) pic.set(x, y, kBlue);
  std::string error;
  ASSERT_TRUE(pic.savePng(scratch_ / "halves.png", error)) << error;
  auto& o = engine_->createObject("Wheel");
  auto& img = o.addComponent<rt::Image>();
  img.setSprite((scratch_ / "halves.png").string());
  img.rect = rt::ScreenRect(90, 90, n, n);
  img.rect.rotation = 90;  // a quarter counter-clockwise: the left half below
  auto softEdge = [](const rt::PixelImage& f) {
    int soft = 0;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) soft += f.at(x, y).r > 0.15f && f.at(x, y).r < 0.85f && f.at(x, y).b < 0.1f;
    return soft;
  };
  for (int look = 0; look < 3; ++look) {
    rt::PixelImage f = frame();
    EXPECT_TRUE(near(f.at(300, 480), kRed, 0.05f)) << "look " << look << ": " << describe(f.at(300, 480));
    EXPECT_TRUE(near(f.at(300, 120), kBlue, 0.05f)) << "look " << look << ": " << describe(f.at(300, 120));
    EXPECT_TRUE(near(f.at(40, 300), rt::Color::black())) << "outside the square";
  }
  img.rect.rotation = 30;
  rt::PixelImage moving = frame();
  rt::PixelImage still = frame();
  EXPECT_EQ(softEdge(moving), 0) << "in motion: the nearest texel, no mixed edge";
  EXPECT_GT(softEdge(still), 100) << "still: a soft edge all round";
  for (auto [x, y] : {std::pair{250, 420}, std::pair{360, 180}, std::pair{200, 300}})
    EXPECT_TRUE(near(moving.at(x, y), still.at(x, y), 0.05f)) << x << "," << y << " inside agrees";
  EXPECT_TRUE(near(still.at(20, 20), rt::Color::black())) << "a corner of the bounds the square leaves clear";
  // a small picture is mixed smoothly even on its first sight
  img.rect = rt::ScreenRect(250, 250, 100, 100);
  img.rect.rotation = 30;
  EXPECT_GT(softEdge(frame()), 20);
}

// A turned part of a picture (here the lower half a fill keeps) takes nothing
// from the texels beside it: its edges once mixed in the row above the part
// (or the memory before the picture), a fringe of stray colour.
TEST_F(RenderFixture, ATurnedPartOfAPictureTakesNothingFromBesideIt) {
  start(240, 240);
  rt::PixelImage pic = rt::PixelImage::filled(100, 100, kRed);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) pic.set(x, y, kBlue);
  std::string error;
  ASSERT_TRUE(pic.savePng(scratch_ / "blue-over-red.png", error)) << error;
  auto& o = engine_->createObject("Gauge");
  auto& img = o.addComponent<rt::Image>();
  img.setSprite((scratch_ / "blue-over-red.png").string());
  img.type = rt::Image::Type::Filled;
  img.fillMethod = rt::Image::FillMethod::Vertical;
  img.fillOrigin = 0;  // from the bottom: the red half
  img.fillAmount = 0.5f;
  img.rect = rt::ScreenRect(70, 70, 100, 100);
  for (float angle : {30.0f, -20.0f, 135.0f}) {
    img.rect.rotation = angle;
    rt::PixelImage f = frame();
    int red = 0, blue = 0;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        red += f.at(x, y).r > 0.5f;
        blue += f.at(x, y).b > 0.02f;
      }
    }
    EXPECT_NEAR(red, 5000, 300) << angle;
    EXPECT_EQ(blue, 0) << angle << " degrees: pixels with blue from beside the part";
  }
}

TEST_F(RenderFixture, SlicedImageKeepsItsCornersAndStretchesItsMiddle) {
  start(400, 200);
  // 30 x 30: red corners, green edges, a blue middle, borders of 10
  rt::PixelImage pic = rt::PixelImage::filled(30, 30, kBlue);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
      if (edgeX && edgeY) pic.set(x, y, kRed);
      else if (edgeX || edgeY) pic.set(x, y, kGreen);
    }
  }
  std::string error, file = (scratch_ / "slices.png").string();
  ASSERT_TRUE(pic.savePng(file, error)) << error;
  auto& o = engine_->createObject("Panel");
  auto& img = o.addComponent<rt::Image>();
  img.setSprite(file);
  img.type = rt::Image::Type::Sliced;
  img.border = {10, 10, 10, 10};
  img.rect = rt::ScreenRect(0, 0, 400, 200);
  img.rect.scale = 2;  // borders drawn 20 pixels wide
  rt::PixelImage f = frame();
  struct Probe { int x, y; rt::Color c; };
  for (Probe p : {Probe{10, 10, kRed}, Probe{389, 189, kRed}, Probe{200, 10, kGreen}, Probe{10, 100, kGreen},
                  Probe{390, 100, kGreen}, Probe{200, 100, kBlue}, Probe{25, 25, kBlue}, Probe{17, 100, kGreen}}) {
    EXPECT_TRUE(near(f.at(p.x, p.y), p.c, 0.1f)) << p.x << "," << p.y << ": " << describe(f.at(p.x, p.y));
  }
}

// Clips the graphics under it to a fixed rectangle, as a scroll view's viewport does.
class FixedClip : public rt::Component, public rt::ScreenClip {
 public:
  rt::ScreenRect area;
  bool clipRect(rt::ScreenRect& out) const override {
    out = area;
    return true;
  }
};

TEST_F(RenderFixture, ClipRectangleHidesWhatLiesOutside) {
  start(300, 300);
  auto& viewport = engine_->createObject("Viewport");
  viewport.addComponent<FixedClip>().area = rt::ScreenRect(0, 150, 300, 150);  // the upper half (y up)
  auto& item = engine_->createObject("Item", &viewport.transform());
  auto& img = item.addComponent<rt::Image>();
  img.setColor(kGreen);
  img.rect = rt::ScreenRect(50, 50, 200, 200);
  auto& outside = engine_->createObject("Outside");
  auto& free = outside.addComponent<rt::Image>();
  free.setColor(kRed);
  free.rect = rt::ScreenRect(0, 0, 20, 20);
  rt::PixelImage f = frame();
  EXPECT_TRUE(near(f.at(150, 100), kGreen));           // inside the clip (top-left origin)
  EXPECT_TRUE(near(f.at(150, 200), rt::Color::black()));  // below the clip
  EXPECT_TRUE(near(f.at(5, 295), kRed));                  // not under the clip: drawn
}

TEST_F(RenderFixture, LineDrawsBetweenItsPointsAtItsWidth) {
  start(400, 400, 5);  // 40 pixels per unit
  auto& o = engine_->createObject("Line");
  auto& line = o.addComponent<rt::LineRenderer>();
  line.setPositions({{-2, 0, -3}, {2, 0, -3}});
  line.setWidth(0.25f, 0.25f);  // 10 pixels
  line.setColors(kGreen, kGreen);
  rt::PixelImage f = frame();
  EXPECT_TRUE(near(f.at(200, 200), kGreen));
  EXPECT_TRUE(near(f.at(130, 197), kGreen));
  EXPECT_TRUE(near(f.at(200, 210), rt::Color::black()));
  EXPECT_TRUE(near(f.at(200, 190), rt::Color::black()));
  EXPECT_TRUE(near(f.at(100, 200), rt::Color::black()));  // past the end at x = -2 (120 px)
}

TEST_F(RenderFixture, BallShowsItsTurnAndIsRedrawnOnlyWhenItTurns) {
  start(300, 300, 1);  // 150 pixels per unit: a 57-pixel ball
  auto& o = engine_->createObject("Ball9");
  auto& ball = o.addComponent<rt::BallRenderer>();
  ball.setSurfaceMap("textures/ball_9_map.png");
  rt::PixelImage first = frame();
  EXPECT_EQ(renderer_->lastFrameStats().ballsRedrawn, 1);
  rt::PixelImage again = frame();
  EXPECT_EQ(renderer_->lastFrameStats().ballsRedrawn, 0);
  EXPECT_EQ(first.rgba, again.rgba);

  // a quarter turn about x brings the white cap of the stripe to the front
  o.transform().setRotation(rt::Quat::euler(90, 0, 0));
  rt::PixelImage turned = frame();
  EXPECT_EQ(renderer_->lastFrameStats().ballsRedrawn, 1);
  int differing = 0;
  for (int y = 130; y < 170; ++y) {
    for (int x = 130; x < 170; ++x) differing += !near(first.at(x, y), turned.at(x, y), 0.1f);
  }
  EXPECT_GT(differing, 200);
  // outside the disc nothing is drawn
  EXPECT_TRUE(near(turned.at(150, 150 - 40), rt::Color::black()));
}

TEST_F(RenderFixture, MissingPictureIsNamedInTheErrors) {
  start(100, 100);
  rt::LogCapture log;
  auto& o = engine_->createObject("Broken");
  o.addComponent<rt::SpriteRenderer>().setSprite("textures/no_such_picture.png");
  frame();
  auto errors = renderer_->assetErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(std::find(errors.begin(), errors.end(), "textures/no_such_picture.png"), errors.end());
  EXPECT_TRUE(log.contains("textures/no_such_picture.png"));
  EXPECT_FALSE(renderer_->preloadPicture("textures/also_missing.png"));
}

TEST_F(RenderFixture, ScreenshotIsAPngOfTheFrameSize) {
  start(320, 180, 5, kBlue);
  frame();
  std::string error;
  auto file = scratch_ / "shot.png";
  ASSERT_TRUE(renderer_->savePng(file, error)) << error;
  rt::PixelImage back;
  ASSERT_TRUE(rt::PixelImage::load(file, back, error)) << error;
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(back.height, 180);
  EXPECT_TRUE(near(back.at(10, 10), kBlue));
}

}  // namespace
