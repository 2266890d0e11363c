#pragma once
// Clips its object's graphics and everything below them to its rectangle
// (a scroll view's viewport); touches outside it miss what it clips.

#include "runtime/component.h"
#include "runtime/render/screen_rect.h"

namespace rt {

class RectMask2D : public Component, public ScreenClip {
 public:
  const char* typeName() const override { return "RectMask2D"; }
  bool clipRect(ScreenRect& out) const override;
};

}  // namespace rt
