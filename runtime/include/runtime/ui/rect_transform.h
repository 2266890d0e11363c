#pragma once
// Where an interface element sits: a rectangle laid out inside its parent's
// rectangle by anchors, a pivot, an anchored position and a size delta.
//
// Layout units are the canvas's units (the reference resolution, 1920x1080
// by default); the canvas scale turns them into screen pixels. For a parent
// rectangle P (in layout units):
//   anchor box = P's corners interpolated by anchorMin and anchorMax
//   size       = anchor box size + sizeDelta
//   pivot      = anchor box point at `pivot` + anchoredPosition
// so anchors together (anchorMin == anchorMax) give a fixed-size element
// pinned to that point of the parent, and anchors apart stretch it with the
// parent (sizeDelta then is how much larger than the anchor box it is).
//
// The object's Transform carries the same placement: its local position is
// the pivot relative to the parent's pivot, kept in step with
// anchoredPosition (move either; a tween moving the transform moves the
// element). Its local scale and its turn about z scale and turn the element
// and its children about the pivot. From the element's awake on, a change of
// the parent's size keeps anchoredPosition; before it, anchoredPosition (0, 0
// unless a document or setAnchoredPosition set it) decides, so documents
// place interface objects with anchoredPosition, not "position".

#include <cstddef>

#include "runtime/component.h"
#include "runtime/math.h"
#include "runtime/render/screen_rect.h"

namespace rt {

class Canvas;

/// A point mapping of layout space to screen pixels: p' = origin + x * axisX + y * axisY.
struct Affine2 {
  Vec2 origin;
  Vec2 axisX{1, 0};
  Vec2 axisY{0, 1};
  Vec2 apply(Vec2 p) const { return origin + axisX * p.x + axisY * p.y; }
  Vec2 applyVector(Vec2 v) const { return axisX * v.x + axisY * v.y; }
  /// The inverse mapping of a point (the mapping must not be degenerate).
  Vec2 inverse(Vec2 p) const;
  Affine2 operator*(const Affine2& inner) const {
    return {apply(inner.origin), applyVector(inner.axisX), applyVector(inner.axisY)};
  }
};

class RectTransform : public Component, public ScreenRectSource {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  const char* typeName() const override { return "RectTransform"; }

  /// The pivot's offset from the anchors' reference point (layout units).
  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);
  /// Size in layout units.
  Vec2 size() const;
  /// Sets sizeDelta so the size becomes this.
  void setSize(Vec2 size);
  /// The rectangle in its own space: the pivot is at the origin.
  struct LocalRect {
    float x, y, width, height;
  };
  LocalRect rect() const;

  /// The parent's rect transform (the direct parent object's), or null.
  RectTransform* parentRect() const;
  /// The canvas this element belongs to (its own or the nearest above).
  Canvas* canvas() const;
  /// From this element's own space (pivot at the origin) to screen pixels.
  Affine2 localToScreen() const;
  /// The screen point in this element's own space.
  Vec2 screenToLocal(Vec2 screenPoint) const;
  /// True when the screen point lies inside the rectangle.
  bool containsScreenPoint(Vec2 screenPoint) const;
  /// The rectangle on the screen (pixels, bottom-left origin).
  ScreenRect screenRect() const override;
  /// Screen pixels per layout unit for this element.
  float screenScale() const;

 protected:
  void awake() override;

 private:
  friend class Canvas;
  // Brings the transform's local position and anchoredPosition into step.
  void sync() const;
  Vec2 anchorReference(Vec2 parentSize, Vec2 parentPivot) const;
  Vec2 parentSize() const;
  Vec2 parentPivot() const;

  // The parent's rect transform and this object's root canvas, looked up
  // again when the parent or either object's component list changes.
  void refreshLinks() const;
  const Canvas* rootCanvasHere() const;
  mutable const Transform* linkedParent_ = nullptr;
  mutable std::size_t linkedOwnCount_ = ~std::size_t{0};
  mutable std::size_t linkedParentCount_ = 0;
  mutable RectTransform* parentRect_ = nullptr;
  mutable const Canvas* rootCanvas_ = nullptr;

  mutable Vec2 anchoredPosition_{0, 0};
  // the local position last written, and the anchor reference it was written for
  mutable Vec2 writtenLocal_{0, 0};
  mutable Vec2 writtenReference_{0, 0};
  mutable bool written_ = false;
  bool adoptTransform_ = false;
};

}  // namespace rt
