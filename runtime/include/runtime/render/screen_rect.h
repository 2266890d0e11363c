#pragma once
// How the interface layout tells the renderer where its pictures and texts go.
//
// Screen coordinates are pixels with the origin at the bottom-left corner of
// the screen and y growing upward, the same as touch positions. The layout
// (the interface's rect transforms and canvases) implements the three small
// interfaces below as components; the renderer looks for them on the objects
// it draws and on their parents.

#include <cmath>

#include "runtime/math.h"

namespace rt {

struct ScreenRect {
  /// Bottom-left corner, before rotation.
  float x = 0, y = 0;
  float width = 0, height = 0;
  /// Screen pixels per layout unit (the canvas scale): font sizes, slice
  /// borders and outline widths are multiplied by it.
  float scale = 1;
  /// Turn in degrees, counter-clockwise on the screen, about the pivot.
  float rotation = 0;
  /// The point the rectangle turns about, as a fraction of its size.
  Vec2 pivot{0.5f, 0.5f};

  constexpr ScreenRect() = default;
  constexpr ScreenRect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 pivotPoint() const { return {x + width * pivot.x, y + height * pivot.y}; }
  /// True when the screen point lies inside the (turned) rectangle.
  bool contains(Vec2 p) const {
    if (rotation != 0) {
      Vec2 c = pivotPoint();
      float a = -rotation * kDeg2Rad, s = std::sin(a), k = std::cos(a);
      Vec2 d = p - c;
      p = c + Vec2{d.x * k - d.y * s, d.x * s + d.y * k};
    }
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  /// The overlap of two unturned rectangles (empty when they do not meet).
  static ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  bool operator==(const ScreenRect&) const = default;
};

/// Implemented by the layout component of an object (a rect transform): the
/// rectangle the object's Image or Text draws in this frame.
class ScreenRectSource {
 public:
  virtual ~ScreenRectSource() = default;
  virtual ScreenRect screenRect() const = 0;
};

/// Implemented by a component that starts a screen-space layer (a canvas).
/// The graphics below it draw in hierarchy order; layers draw by their
/// order, lower first, and in creation order when the orders are equal.
/// Graphics outside every layer draw first, as a layer of order 0 would.
class ScreenLayer {
 public:
  virtual ~ScreenLayer() = default;
  virtual int screenSortingOrder() const = 0;
};

/// Implemented by a component that clips its own object's graphic and
/// everything below it to a rectangle (a scroll view's viewport). Nested
/// clips intersect. The rectangle's rotation is ignored.
class ScreenClip {
 public:
  virtual ~ScreenClip() = default;
  /// The clip rectangle this frame; false to not clip.
  virtual bool clipRect(ScreenRect& out) const = 0;
};

}  // namespace rt
