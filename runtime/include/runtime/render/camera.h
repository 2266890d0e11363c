#pragma once
// An orthographic camera. It looks along its object's forward axis (+z when
// unturned) with its up axis at the top of the screen; the view is
// 2 x orthographicSize world units high and aspect times that wide.
//
// Screen points are pixels with the origin at the bottom-left corner, y up
// (as touches are); their z is the distance from the camera along its view.

#include <cstdint>
#include <vector>

#include "runtime/component.h"
#include "runtime/math.h"
#include "runtime/ray.h"

namespace rt {

class Camera : public Component {
 public:
  /// Half the height of the view, in world units.
  float orthographicSize = 5;
  /// Cleared to before this camera draws (when clearBackground).
  Color backgroundColor{0.043f, 0.059f, 0.165f, 1};
  bool clearBackground = true;
  /// Cameras draw in order of depth, lower first.
  float depth = 0;
  /// Object layers this camera draws (layer k = bit k).
  std::uint32_t cullingMask = 0xffffffffu;

  const char* typeName() const override { return "Camera"; }

  /// Screen width over height.
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  /// World units per screen pixel.
  float unitsPerPixel() const;

  Vec3 worldToScreenPoint(Vec3 world) const;
  Vec3 screenToWorldPoint(Vec3 screen) const;
  /// The ray through a screen point, starting on the camera's plane, along the view.
  Ray screenPointToRay(Vec3 screen) const;
  /// Viewport points run from (0, 0) bottom-left to (1, 1) top-right.
  Vec3 worldToViewportPoint(Vec3 world) const;
  Vec3 viewportToWorldPoint(Vec3 viewport) const;

  /// The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
  static Camera* main();
  /// Every enabled camera, in order of depth.
  static std::vector<Camera*> allCameras();

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace rt
