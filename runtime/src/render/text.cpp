#include "runtime/render/text.h"

#include <algorithm>
#include <cmath>

#include "render/fonts.h"
#include "render/painter.h"
#include "render/screen_space.h"

namespace rt {

namespace {

render::TextStyle styleOf(const Text& t, float scale) {
  render::TextStyle s;
  s.font = t.font;
  s.bold = t.bold;
  s.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(t.fontSize) * scale)));
  s.outline = t.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(t.outlineWidth * scale))) : 0;
  return s;
}

float layoutScale(const Text& t) {
  float s = t.screenRect().scale;
  return s > 0 ? s : 1.0f;
}

}  // namespace

float Text::preferredWidth() const {
  if (text.empty()) return 0;
  float scale = layoutScale(*this);
  const auto& lay = render::Fonts::instance().layout(render::activeSettings(), text, styleOf(*this, scale), 0, lineSpacing);
  return static_cast<float>(lay.width) / scale;
}

float Text::preferredHeight(float width) const {
  if (text.empty()) return 0;
  float scale = layoutScale(*this);
  int wrapPx = width > 0 && wrap ? static_cast<int>(std::floor(width * scale)) : 0;
  const auto& lay = render::Fonts::instance().layout(render::activeSettings(), text, styleOf(*this, scale), wrapPx, lineSpacing);
  return static_cast<float>(lay.height) / scale;
}

float Text::preferredHeight() const { return preferredHeight(screenRect().width / layoutScale(*this)); }

void Text::draw(render::Painter& painter, const ScreenRect& where) {
  if (text.empty() || color_.a <= 0) return;
  // an element scaled to nothing (a popup before it opens) shows nothing
  if (where.width <= 0 && where.height <= 0) return;
  const float scale = where.scale > 0 ? where.scale : 1.0f;
  render::TextStyle style = styleOf(*this, scale);
  const int anchor = static_cast<int>(alignment);
  const int hAlign = anchor % 3, vAlign = anchor / 3;
  int wrapPx = wrap && where.width > 0 ? static_cast<int>(std::floor(where.width)) + 2 * style.outline : 0;
  auto tex = painter.fonts().texture(painter.sdl(), painter.settings(), text, style, wrapPx, lineSpacing, hAlign,
                                     color_, outlineColor, painter.frame());
  if (!tex.texture) return;
  const float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
  float x = hAlign == 0 ? 0 : hAlign == 1 ? (where.width - w) * 0.5f : where.width - w;
  float y = vAlign == 0 ? 0 : vAlign == 1 ? (where.height - h) * 0.5f : where.height - h;
  if (hAlign == 0) x -= static_cast<float>(style.outline);
  if (hAlign == 2) x += static_cast<float>(style.outline);
  // whole pixels keep the letters sharp
  x = std::round(x);
  y = std::round(y);
  render::RectMapper map(where, painter.device().height());
  Color mod = style.outline > 0 ? Color{1, 1, 1, color_.a} : color_;
  if (where.rotation == 0) {
    Vec2 tl = map.at(x, y);
    painter.drawTexture(tex.texture, SDL_FRect{std::round(tl.x), std::round(tl.y), w, h}, mod);
  } else {
    painter.drawTextureQuad(tex.texture, map.quad(x, y, x + w, y + h), mod);
  }
}

}  // namespace rt
