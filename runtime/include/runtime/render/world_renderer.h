#pragma once
// Base of everything drawn in the world through the cameras: sprites, lines,
// balls. The renderer sorts them by sorting layer (the order of the names in
// data/render.json), then by order in the layer, then by world z (farther,
// larger z, first), then by when they were enabled.
//
// Subclasses that override onEnable/onDisable must call these.

#include <string>

#include "runtime/color_target.h"
#include "runtime/component.h"
#include "runtime/math.h"

namespace rt {

class ComponentRegistry;
namespace render {
class Painter;
}

class WorldRenderer : public Component, public ColorTarget {
 public:
  /// A name from the sorting layer table ("Default" when empty or unknown).
  std::string sortingLayerName = "Default";
  /// Higher draws later (on top) inside the same layer.
  int sortingOrder = 0;

  Color color() const override { return color_; }
  void setColor(Color c) override { color_ = c; }

  /// Position of sortingLayerName in the sorting layer table.
  int sortingLayerIndex() const;

  /// Draws through the painter's current camera (renderer internals).
  virtual void draw(render::Painter& painter) = 0;
  /// What the renderer compares between equal layers and orders: world z.
  virtual float sortDepth() const;

 protected:
  void onEnable() override;
  void onDisable() override;

  Color color_ = Color::white();

 private:
  friend class Renderer;
  friend void registerRenderComponents(ComponentRegistry&);
  unsigned long long enableSerial_ = 0;
};

}  // namespace rt
