#pragma once
// A rolling ball. The ball's surface map (an equirectangular picture,
// "textures/ball_N_map.png") is projected onto a disc with the object's world
// rotation, and the shading overlay is laid over it, so a ball visibly rolls
// and spins as its body turns. The disc is drawn again only when the rotation
// or its size on the screen changes.

#include <memory>
#include <string>

#include "runtime/asset_ref.h"
#include "runtime/render/world_renderer.h"

namespace rt {

namespace render {
struct BallCache;
}

class BallRenderer : public WorldRenderer {
 public:
  BallRenderer();
  ~BallRenderer() override;

  /// Equirectangular surface: x is longitude -180..180, y latitude 90..-90.
  AssetRef surfaceMap;
  /// Light and shadow laid over the projected surface.
  AssetRef shade{"textures/ball_shade.png"};
  /// In world units, times the object's x scale.
  float radius = 0.19f;

  const char* typeName() const override { return "BallRenderer"; }

  void setSurfaceMap(std::string name) { surfaceMap.name = std::move(name); }
  const std::string& surfaceMapName() const { return surfaceMap.name; }

  void draw(render::Painter& painter) override;

 private:
  std::unique_ptr<render::BallCache> cache_;
};

}  // namespace rt
