#include "runtime/render/camera.h"

#include <gtest/gtest.h>

#include "runtime/engine.h"
#include "runtime/render/screen.h"

namespace {

struct CameraCase {
  int width, height;
  float size;
  rt::Vec3 position;
  float turnDegrees;
};

class CameraConversions : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraConversions, RoundTripAndRayAlongTheView) {
  const CameraCase& c = GetParam();
  rt::Engine engine;
  rt::Screen::setSize(c.width, c.height);
  auto& o = engine.createObject("Main Camera");
  o.transform().setPosition(c.position);
  o.transform().setEulerAngles({0, 0, c.turnDegrees});
  auto& cam = o.addComponent<rt::Camera>();
  cam.orthographicSize = c.size;
  EXPECT_FLOAT_EQ(cam.aspect(), static_cast<float>(c.width) / c.height);
  EXPECT_EQ(rt::Camera::main(), &cam);

  for (rt::Vec3 p : {rt::Vec3{0, 0, -0.24f}, rt::Vec3{5.4f, 2.0f, -3}, rt::Vec3{-6.1f, -3.3f, 0}}) {
    rt::Vec3 s = cam.worldToScreenPoint(p);
    rt::Vec3 back = cam.screenToWorldPoint(s);
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
    EXPECT_NEAR(back.z, p.z, 1e-3);
    EXPECT_NEAR(s.z, p.z - c.position.z, 1e-3);  // distance along the view
    rt::Ray ray = cam.screenPointToRay(s);
    rt::Vec3 hit = ray.getPoint(s.z);
    EXPECT_NEAR(hit.x, p.x, 1e-3);
    EXPECT_NEAR(hit.y, p.y, 1e-3);
    EXPECT_NEAR(ray.direction.z, 1, 1e-5);
  }
  // the screen's centre is the camera's position; its top edge is size units above
  rt::Vec3 centre = cam.screenToWorldPoint({c.width / 2.0f, c.height / 2.0f, 10});
  EXPECT_NEAR(centre.x, c.position.x, 1e-3);
  EXPECT_NEAR(centre.y, c.position.y, 1e-3);
  if (c.turnDegrees == 0) {
    rt::Vec3 top = cam.screenToWorldPoint({c.width / 2.0f, static_cast<float>(c.height), 0});
    EXPECT_NEAR(top.y - c.position.y, c.size, 1e-3);
    rt::Vec3 right = cam.screenToWorldPoint({static_cast<float>(c.width), c.height / 2.0f, 0});
    EXPECT_NEAR(right.x - c.position.x, c.size * cam.aspect(), 1e-3);
  }
  rt::Screen::setSize(1920, 1080);
}

// 7.1666665 / aspect: the table camera at 16:9, 2:1 (with the wide-screen extra) and 4:3
INSTANTIATE_TEST_SUITE_P(Screens, CameraConversions,
                         ::testing::Values(CameraCase{1920, 1080, 4.03125f, {0, 0, -10}, 0},
                                           CameraCase{2400, 1080, 3.225f + 0.5f, {0, -0.3f, -10}, 0},
                                           CameraCase{1024, 768, 5.375f, {1.5f, 2, -20}, 0},
                                           CameraCase{1280, 720, 4.03125f, {0, 0, -10}, 30}));

}  // namespace
