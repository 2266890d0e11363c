#pragma once
// Base of the interface's pictures and texts, drawn in screen space after the
// world. A graphic draws inside the rectangle its object's layout gives it
// (a ScreenRectSource component on the same object), or inside `rect` when
// the object has none.
//
// Subclasses that override onEnable/onDisable must call these.

#include "runtime/color_target.h"
#include "runtime/component.h"
#include "runtime/render/screen_rect.h"

namespace rt {

class ComponentRegistry;
namespace render {
class Painter;
}

class Graphic : public Component, public ColorTarget {
 public:
  Color color() const override { return color_; }
  void setColor(Color c) override { color_ = c; }

  /// Touches on it count for the interface's hit test.
  bool raycastTarget = true;
  /// Where it draws when its object has no layout component (tools, tests).
  ScreenRect rect;

  /// The rectangle it draws in this frame.
  ScreenRect screenRect() const;
  /// The object's layout component, if it has one.
  const ScreenRectSource* rectSource() const;
  /// True when the screen point (bottom-left origin) falls on it.
  virtual bool hitTest(Vec2 screenPoint) const { return screenRect().contains(screenPoint); }

  /// Draws into the given rectangle (renderer internals).
  virtual void draw(render::Painter& painter, const ScreenRect& where) = 0;
  /// Whether drawn into `where` it hides the whole w x h frame (nothing under it shows).
  virtual bool coversFrame(const ScreenRect& /*where*/, int /*w*/, int /*h*/) const { return false; }

 protected:
  void onEnable() override;
  void onDisable() override;

  Color color_ = Color::white();

 private:
  friend void registerRenderComponents(ComponentRegistry&);
};

}  // namespace rt
