#pragma once
// A line through two or more points: the aim lines, the ghost ball outline.
// Points are in world space, or in the object's local space when
// useWorldSpace is false. Width is in world units, measured across the line
// on the screen; it and the colour blend from the start to the end.

#include <vector>

#include "runtime/render/world_renderer.h"

namespace rt {

class LineRenderer : public WorldRenderer {
 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;
  /// Joins the last point back to the first.
  bool loop = false;
  float startWidth = 0.05f;
  float endWidth = 0.05f;
  Color startColor = Color::white();
  Color endColor = Color::white();

  const char* typeName() const override { return "LineRenderer"; }

  int positionCount() const { return static_cast<int>(positions.size()); }
  void setPositionCount(int n) { positions.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
  void setPosition(int index, Vec3 p);
  Vec3 getPosition(int index) const;
  void setPositions(std::vector<Vec3> points) { positions = std::move(points); }
  void setWidth(float start, float end) { startWidth = start; endWidth = end; }
  void setColors(Color start, Color end) { startColor = start; endColor = end; }

  void draw(render::Painter& painter) override;
  float sortDepth() const override;
};

}  // namespace rt
