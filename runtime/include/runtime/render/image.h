#pragma once
// A picture in the interface: stretched over its rectangle (simple), drawn
// as nine slices whose corners keep their size (sliced), or partly drawn
// (filled: horizontally, vertically or as a radial sweep, the shot clocks).

#include <array>
#include <string>

#include "runtime/asset_ref.h"
#include "runtime/render/graphic.h"

namespace rt {

class Image : public Graphic {
 public:
  enum class Type { Simple = 0, Sliced = 1, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
  /// Where a radial fill starts: 0 bottom, 1 right, 2 top, 3 left.
  /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  enum Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

  /// A picture under the asset folder; empty draws a plain rectangle of the colour.
  AssetRef sprite;
  /// In documents: "imageType" (0 simple, 1 sliced, 3 filled).
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = Origin360::Bottom;
  /// 1 draws all of it, 0 nothing.
  float fillAmount = 1;
  bool fillClockwise = true;
  /// Keeps the picture's proportions inside the rectangle (simple and filled).
  bool preserveAspect = false;
  /// Sliced: draw the middle slice.
  bool fillCenter = true;
  /// Slice borders in picture pixels: left, bottom, right, top. All zero
  /// takes the borders listed for the picture in data/render.json.
  std::array<float, 4> border{0, 0, 0, 0};
  /// Slice borders are drawn at border x this x the layout scale.
  float pixelsPerUnitMultiplier = 1;

  const char* typeName() const override { return "Image"; }

  void setSprite(std::string name) { sprite.name = std::move(name); }
  const std::string& spriteName() const { return sprite.name; }
  /// The picture's size in pixels (zero without one or when it cannot be read).
  Vec2 spritePixelSize() const;
  /// The slice borders in use (this image's, else the settings' for the picture).
  std::array<float, 4> sliceBorder() const;

  void draw(render::Painter& painter, const ScreenRect& where) override;
  /// A simple, unturned, opaque picture at least as large as the frame.
  bool coversFrame(const ScreenRect& where, int w, int h) const override;
};

}  // namespace rt
