#pragma once
// Anything drawn with a colour: sprites, lines, images, texts. Tweens fade
// and tint through this, without knowing what they draw on.

#include "runtime/math.h"

namespace rt {

class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual Color color() const = 0;
  virtual void setColor(Color c) = 0;
  float alpha() const { return color().a; }
  void setAlpha(float a) {
    Color c = color();
    c.a = a;
    setColor(c);
  }
};

}  // namespace rt
