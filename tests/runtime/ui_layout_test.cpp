#include "runtime/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/engine.h"
#include "runtime/render/camera.h"
#include "runtime/render/screen.h"
#include "runtime/ui/canvas.h"

namespace {

rt::RectTransform& element(rt::Engine& engine, const char* name, rt::Transform* parent, rt::Vec2 anchorMin,
                           rt::Vec2 anchorMax, rt::Vec2 pivot, rt::Vec2 anchored, rt::Vec2 sizeDelta) {
  auto& o = engine.createObject(name, parent);
  auto& rt = o.addComponent<rt::RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.sizeDelta = sizeDelta;
  rt.setAnchoredPosition(anchored);
  return rt;
}

void expectRect(const rt::ScreenRect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 0.01f);
  EXPECT_NEAR(r.y, y, 0.01f);
  EXPECT_NEAR(r.width, w, 0.01f);
  EXPECT_NEAR(r.height, h, 0.01f);
}

class UiLayout : public ::testing::Test {
 protected:
  void TearDown() override { rt::Screen::setSize(1920, 1080); }
};

TEST_F(UiLayout, AnchorsAndPivotsAtThreeScreenSizes) {
  rt::Engine engine;
  auto& root = engine.createObject("Canvas");
  root.addComponent<rt::RectTransform>();
  root.addComponent<rt::Canvas>();
  auto& corner = element(engine, "TopRight", &root.transform(), {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100});
  auto& panel = element(engine, "Panel", &root.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100});
  auto& inner = element(engine, "Inner", &panel.transform(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});
  auto& middle = element(engine, "Middle", &root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, -100}, {300, 80});

  struct Case {
    int w, h;
    float scale;
  };
  for (Case c : {Case{1920, 1080, 1}, Case{1280, 720, 2.0f / 3}, Case{2400, 1080, 1}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    rt::Screen::setSize(c.w, c.h);
    float s = c.scale, W = static_cast<float>(c.w), H = static_cast<float>(c.h);
    expectRect(corner.screenRect(), W - 220 * s, H - 120 * s, 200 * s, 100 * s);
    expectRect(panel.screenRect(), 50 * s, 50 * s, W - 100 * s, H - 100 * s);
    expectRect(inner.screenRect(), 60 * s, 60 * s, 50 * s, 50 * s);
    expectRect(middle.screenRect(), W / 2 - 150 * s, H / 2 - 100 * s, 300 * s, 80 * s);
    EXPECT_NEAR(corner.screenRect().scale, s, 1e-4f);
    // the anchored offset holds whatever the screen
    EXPECT_EQ(corner.anchoredPosition(), (rt::Vec2{-20, -20}));
  }
}

TEST_F(UiLayout, ScaleModes) {
  rt::Engine engine;
  auto& root = engine.createObject("Canvas");
  root.addComponent<rt::RectTransform>();
  auto& canvas = root.addComponent<rt::Canvas>();
  rt::Screen::setSize(2048, 1536);  // 4:3
  EXPECT_NEAR(canvas.scale(), 2048.0f / 1920, 1e-4f);  // expand: the reference width fits
  EXPECT_NEAR(canvas.size().y, 1536 / (2048.0f / 1920), 0.01f);
  canvas.screenMatchMode = rt::Canvas::ScreenMatchMode::MatchWidthOrHeight;
  canvas.matchWidthOrHeight = 1;
  EXPECT_NEAR(canvas.scale(), 1536.0f / 1080, 1e-4f);
  canvas.matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(canvas.scale(), std::sqrt((2048.0f / 1920) * (1536.0f / 1080)), 1e-4f);
  canvas.scaleMode = rt::Canvas::ScaleMode::ConstantPixelSize;
  canvas.scaleFactor = 2;
  EXPECT_EQ(canvas.scale(), 2);
}

TEST_F(UiLayout, MovingTheTransformMovesTheElementAndSurvivesResize) {
  rt::Engine engine;
  auto& root = engine.createObject("Canvas");
  root.addComponent<rt::RectTransform>();
  root.addComponent<rt::Canvas>();
  auto& e = element(engine, "E", &root.transform(), {1, 0}, {1, 0}, {0.5f, 0.5f}, {-100, 100}, {100, 100});
  EXPECT_EQ(e.transform().localPosition(), (rt::Vec3{960 - 100, -540 + 100, 0}));
  // a tween slides the transform: the element follows and the anchored offset with it
  e.transform().setLocalPosition({960 - 300, -540 + 100, 0});
  EXPECT_EQ(e.anchoredPosition(), (rt::Vec2{-300, 100}));
  expectRect(e.screenRect(), 1920 - 350, 50, 100, 100);
  // a wider screen keeps the element at its distance from the right edge
  rt::Screen::setSize(2400, 1080);
  expectRect(e.screenRect(), 2400 - 350, 50, 100, 100);
  EXPECT_EQ(e.transform().localPosition(), (rt::Vec3{1200 - 300, -540 + 100, 0}));
}

TEST_F(UiLayout, AnElementMadeOutsideACanvasTakesItsTransformsPlaceWhenItJoinsOne) {
  rt::Engine engine;
  auto& root = engine.createObject("Canvas");
  root.addComponent<rt::RectTransform>();
  root.addComponent<rt::Canvas>();
  auto& loose = engine.createObject("Loose");
  auto& r = loose.addComponent<rt::RectTransform>();
  r.sizeDelta = {100, 50};
  // outside a canvas the transform is the place, from the screen's bottom-left corner
  r.setAnchoredPosition({30, 40});  // anchors (0.5, 0.5): from the screen's centre
  expectRect(r.screenRect(), 960 + 30 - 50, 540 + 40 - 25, 100, 50);
  loose.transform().setParent(&root.transform(), false);
  loose.transform().setLocalPosition({-200, 100, 0});
  EXPECT_EQ(r.anchoredPosition(), (rt::Vec2{-200, 100}));
  expectRect(r.screenRect(), 960 - 200 - 50, 540 + 100 - 25, 100, 50);
}

TEST_F(UiLayout, ScaleAndTurnAboutThePivot) {
  rt::Engine engine;
  auto& root = engine.createObject("Canvas");
  root.addComponent<rt::RectTransform>();
  root.addComponent<rt::Canvas>();
  auto& popup = element(engine, "Popup", &root.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
  auto& label = element(engine, "Label", &popup.transform(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 50});
  popup.transform().setLocalScale({0.5f, 0.5f, 1});
  expectRect(popup.screenRect(), 960 - 100, 540 - 50, 200, 100);
  expectRect(label.screenRect(), 960 - 100, 540 + 50 - 25, 50, 25);
  EXPECT_NEAR(label.screenRect().scale, 0.5f, 1e-5f);

  popup.transform().setLocalScale({1, 1, 1});
  popup.transform().setLocalEulerAngles({0, 0, 90});
  EXPECT_NEAR(popup.screenRect().rotation, 90, 1e-3f);
  // turned a quarter, the 400x200 box stands 200 wide and 400 high
  EXPECT_TRUE(popup.containsScreenPoint({960 + 90, 540 + 190}));
  EXPECT_FALSE(popup.containsScreenPoint({960 + 190, 540 + 90}));
  EXPECT_TRUE(popup.screenRect().contains({960 + 90, 540 + 190}));
}

TEST_F(UiLayout, WorldSpaceCanvasFollowsTheCamera) {
  rt::Engine engine;
  auto& cam = engine.createObject("Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 0, -10});
  cam.addComponent<rt::Camera>().orthographicSize = 5;  // 108 pixels to a unit at 1080 high
  auto& board = engine.createObject("Board");
  board.transform().setPosition({1, 0, 0});
  auto& br = board.addComponent<rt::RectTransform>();
  br.sizeDelta = {4, 2};
  auto& canvas = board.addComponent<rt::Canvas>();
  canvas.renderMode = rt::Canvas::RenderMode::WorldSpace;
  auto& label = element(engine, "Label", &board.transform(), {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // the left half of a 4x2 board centred one unit right of the view's centre
  expectRect(label.screenRect(), 960 + 108 * -1, 540 - 108, 216, 216);
  EXPECT_NEAR(label.screenScale(), 108, 1e-3f);
}

}  // namespace
