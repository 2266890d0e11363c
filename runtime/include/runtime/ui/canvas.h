#pragma once
// The root of a tree of interface elements: it gives the tree its layout
// units and its place among the screen's layers.
//
// Screen-space canvases (the default) cover the whole screen. With
// ScaleWithScreenSize the layout is made for referenceResolution (1920x1080)
// and scaled to the screen:
//   Expand (the default): scale = min(W / 1920, H / 1080), so the whole
//     reference area always fits; a wider screen (2400x1080) gets more
//     layout width, a narrower one (4:3) more height;
//   MatchWidthOrHeight: the logarithmic blend of the width and height
//     ratios by matchWidthOrHeight (0 width, 1 height);
//   Shrink: max of the two ratios.
// ConstantPixelSize uses scaleFactor as it is.
//
// A world-space canvas is a rectangle of sizeDelta layout units placed by its
// object's transform in the world (one layout unit is one world unit before
// the object's scale), seen through the main camera.
//
// Canvases draw and take touches in order of sortingOrder (higher on top),
// then in the order they are met in the scene (root objects in creation
// order, each tree depth first). A canvas inside another canvas's
// tree uses the outer one's order unless overrideSorting is set.

#include <vector>

#include "runtime/component.h"
#include "runtime/math.h"
#include "runtime/render/screen_rect.h"
#include "runtime/ui/rect_transform.h"

namespace rt {

class Canvas : public Component, public ScreenLayer {
 public:
  enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1920, 1080};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  float matchWidthOrHeight = 0;
  /// Screen pixels per layout unit with ConstantPixelSize.
  float scaleFactor = 1;
  int sortingOrder = 0;
  bool overrideSorting = false;

  const char* typeName() const override { return "Canvas"; }

  /// Not inside another canvas's tree.
  bool isRootCanvas() const;
  /// The canvas at the top of this one's tree.
  const Canvas& rootCanvas() const;
  /// Screen pixels per layout unit (screen space).
  float scale() const;
  /// The canvas's size in layout units.
  Vec2 size() const;
  /// From the canvas's own space (its pivot at the origin) to screen pixels.
  Affine2 rootToScreen() const;
  int screenSortingOrder() const override;

  /// Enabled canvases, in the order they were enabled.
  static const std::vector<Canvas*>& enabledCanvases();

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace rt
