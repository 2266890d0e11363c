#pragma once
// A picture in the world. Its size in world units is its size in pixels
// divided by pixelsPerUnit, times the object's scale; it is centred on the
// pivot and turns with the object about the view axis.

#include <string>

#include "runtime/asset_ref.h"
#include "runtime/render/world_renderer.h"

namespace rt {

class SpriteRenderer : public WorldRenderer {
 public:
  /// A picture under the asset folder, e.g. "textures/ball_shadow.png".
  /// Empty draws a plain 1 x 1 world unit square of the colour.
  AssetRef sprite;
  bool flipX = false;
  bool flipY = false;
  /// 0 takes the default of data/render.json.
  float pixelsPerUnit = 0;
  /// Pixels per unit along the picture's height; 0 is the same as pixelsPerUnit.
  float pixelsPerUnitY = 0;
  /// The point of the picture placed at the object, as a fraction of its size.
  Vec2 pivot{0.5f, 0.5f};

  const char* typeName() const override { return "SpriteRenderer"; }

  void setSprite(std::string name) { sprite.name = std::move(name); }
  const std::string& spriteName() const { return sprite.name; }
  /// The picture's size in pixels (read on first use; zero when it cannot be read).
  Vec2 spritePixelSize() const;
  /// Size in world units before the object's scale.
  Vec2 size() const;

  void draw(render::Painter& painter) override;
};

}  // namespace rt
