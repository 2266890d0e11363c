#include "runtime/render/sprite_renderer.h"

#include <algorithm>

#include "render/fonts.h"
#include "render/painter.h"
#include "render/pictures.h"
#include "runtime/transform.h"

namespace rt {

Vec2 SpriteRenderer::spritePixelSize() const {
  const render::Picture* p = sprite.empty() ? nullptr : render::Pictures::instance().get(sprite.name);
  return p ? Vec2{static_cast<float>(p->width), static_cast<float>(p->height)} : Vec2{};
}

Vec2 SpriteRenderer::size() const {
  if (sprite.empty()) return {1, 1};
  Vec2 px = spritePixelSize();
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : render::activeSettings().pixelsPerUnit;
  float ppuY = pixelsPerUnitY > 0 ? pixelsPerUnitY : ppu;
  return {px.x / ppu, px.y / ppuY};
}

void SpriteRenderer::draw(render::Painter& painter) {
  const render::Picture* pic = nullptr;
  if (!sprite.empty()) {
    pic = render::Pictures::instance().get(sprite.name);
    if (!pic) return;
  }
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : painter.settings().pixelsPerUnit;
  float ppuY = pixelsPerUnitY > 0 ? pixelsPerUnitY : ppu;
  Vec2 sz = pic ? Vec2{pic->width / ppu, pic->height / ppuY} : Vec2{1, 1};
  float x0 = -pivot.x * sz.x, x1 = x0 + sz.x;
  float y0 = -pivot.y * sz.y, y1 = y0 + sz.y;
  if (flipX) std::swap(x0, x1);
  if (flipY) std::swap(y0, y1);
  const Transform& t = transform();
  const render::View& v = painter.view();
  render::Quad q{{v.toScreen(t.transformPoint({x0, y1, 0})), v.toScreen(t.transformPoint({x1, y1, 0})),
                  v.toScreen(t.transformPoint({x1, y0, 0})), v.toScreen(t.transformPoint({x0, y0, 0}))}};
  // nothing to do off the screen
  float minX = q.p[0].x, maxX = q.p[0].x, minY = q.p[0].y, maxY = q.p[0].y;
  for (const Vec2& p : q.p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  if (maxX < 0 || maxY < 0 || minX > static_cast<float>(v.width) || minY > static_cast<float>(v.height)) return;
  painter.drawPicture(pic, q, color_);
}

}  // namespace rt
