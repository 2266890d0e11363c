#pragma once
// Interface rectangles (bottom-left origin, y up, turned about a pivot) in
// SDL's screen pixels (top-left origin, y down).

#include <cmath>

#include "render/painter.h"
#include "runtime/render/screen_rect.h"

namespace rt::render {

class RectMapper {
 public:
  RectMapper(const ScreenRect& r, int screenHeight) : r_(r), h_(static_cast<float>(screenHeight)) {
    float a = r.rotation * kDeg2Rad;
    cos_ = std::cos(a);
    sin_ = std::sin(a);
    pivot_ = r.pivotPoint();
  }
  /// A point given in the rectangle's own frame: (0, 0) its top-left, x right, y down, in pixels.
  Vec2 at(float x, float y) const {
    Vec2 p{r_.x + x, r_.yMax() - y};  // y-up screen point before turning
    if (sin_ != 0 || cos_ != 1) {
      Vec2 d = p - pivot_;
      p = pivot_ + Vec2{d.x * cos_ - d.y * sin_, d.x * sin_ + d.y * cos_};
    }
    return {p.x, h_ - p.y};
  }
  Quad quad(float x0, float y0, float x1, float y1) const { return {{at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)}}; }
  float width() const { return r_.width; }
  float height() const { return r_.height; }

 private:
  ScreenRect r_;
  float h_;
  float cos_ = 1, sin_ = 0;
  Vec2 pivot_;
};

}  // namespace rt::render
