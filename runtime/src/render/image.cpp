/*
 * Draws a sprite, or a plain colour when the sprite is empty, as a whole picture, nine slices, a
 * partial bar or a radial fan. draw lays the area out in the rectangle's own frame, y down from
 * the top left, and RectMapper turns it into screen positions for the Painter. Source areas stay
 * in picture pixels, so the choice of a resampled copy is left to the Painter.
 */
#include "runtime/render/image.h"

#include <algorithm>
#include <cmath>

#include "render/fonts.h"
#include "render/painter.h"
#include "render/pictures.h"
#include "render/screen_space.h"

namespace rt {

Vec2 Image::spritePixelSize() const {
  const render::Picture* p = sprite.empty() ? nullptr : render::Pictures::instance().get(sprite.name);
  return p ? Vec2{static_cast<float>(p->width), static_cast<float>(p->height)} : Vec2{};
}

// The image's own border wins as soon as one side is non-zero; otherwise the settings are searched
// by sprite name. An all-zero result leaves only the centre slice with any size.
std::array<float, 4> Image::sliceBorder() const {
  if (border[0] != 0 || border[1] != 0 || border[2] != 0 || border[3] != 0) return border;
  const RenderSettings& s = render::activeSettings();
  if (auto it = s.sliceBorders.find(sprite.name); it != s.sliceBorders.end()) return it->second;
  return border;
}

namespace {

// Where the ray from the rectangle's centre at `angle` (radians, y up) leaves it, in the rectangle's frame (y down).
Vec2 edgePoint(float w, float h, float angle) {
  float dx = std::cos(angle), dy = -std::sin(angle);
  float hw = w * 0.5f, hh = h * 0.5f;
  // A ray parallel to a side never reaches it, so a huge distance lets the other axis win. With w
  // 100, h 50 and angle 0, tx is 50 and the point is (100, 25).
  float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
  float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
  float t = std::min(tx, ty);
  return {hw + dx * t, hh + dy * t};
}

}  // namespace

// The cheap tests come first; the picture's pixels matter only once the unturned rectangle is
// known to reach all four frame edges.
bool Image::coversFrame(const ScreenRect& where, int w, int h) const {
  if (sprite.empty() || type != Type::Simple || preserveAspect || where.rotation != 0 || color_.a < 1) return false;
  if (where.x > 0 || where.y > 0 || where.x + where.width < static_cast<float>(w) || where.y + where.height < static_cast<float>(h))
    return false;
  const render::Picture* pic = render::Pictures::instance().get(sprite.name);
  return pic && render::fullyOpaque(*pic);
}

void Image::draw(render::Painter& painter, const ScreenRect& where) {
  if (where.width <= 0 || where.height <= 0 || color_.a <= 0) return;
  const render::Picture* pic = nullptr;
  if (!sprite.empty()) {
    pic = render::Pictures::instance().get(sprite.name);
    // A named sprite without a picture draws nothing, because a null picture further down means a
    // plain colour fill.
    if (!pic) return;
  }
  const float pw = pic ? static_cast<float>(pic->width) : 1.0f, ph = pic ? static_cast<float>(pic->height) : 1.0f;
  render::RectMapper map(where, painter.device().height());

  // the area the picture covers inside the rectangle
  float x0 = 0, y0 = 0, w = where.width, h = where.height;
  if (preserveAspect && pic && type != Type::Sliced) {
    // The smaller ratio fits the whole picture: 200 x 100 inside 100 x 100 gives k 0.5, an area of
    // 100 x 50 and y0 25.
    float k = std::min(w / pw, h / ph);
    float nw = pw * k, nh = ph * k;
    x0 = (w - nw) * 0.5f;
    y0 = (h - nh) * 0.5f;
    w = nw;
    h = nh;
  }

  if (type == Type::Sliced && pic) {
    std::array<float, 4> b = sliceBorder();  // left, bottom, right, top
    float s = where.scale * pixelsPerUnitMultiplier;
    float L = b[0] * s, B = b[1] * s, R = b[2] * s, T = b[3] * s;
    // a rectangle smaller than its borders shrinks them in proportion
    float fx = L + R > w ? w / (L + R) : 1.0f, fy = T + B > h ? h / (T + B) : 1.0f;
    // Borders of 30 and 30 in a width of 40 get fx 2/3 and become 20 and 20, which leaves the
    // middle column empty.
    L *= fx;
    R *= fx;
    T *= fy;
    B *= fy;
    // Picture rows run down, so the vertical cuts start with the top border, b[3], and end with
    // the bottom one, b[1].
    const float xs[4] = {0, b[0], pw - b[2], pw}, ys[4] = {0, b[3], ph - b[1], ph};
    const float xd[4] = {x0, x0 + L, x0 + w - R, x0 + w}, yd[4] = {y0, y0 + T, y0 + h - B, y0 + h};
    if (painter.device().software() && where.rotation == 0) {
      // put together once at this size, then drawn 1:1
      const int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
      const float local[4] = {0, L, w - R, w}, localY[4] = {0, T, h - B, h};
      SDL_Color k = render::toSdl(color_);
      std::uint32_t tint = (std::uint32_t{k.a} << 24) | (std::uint32_t{k.r} << 16) | (std::uint32_t{k.g} << 8) | k.b;
      // The cuts passed here start at 0, as x0 and y0 are added when the result is placed. A null
      // texture, for instance with this frame's resampling budget spent, leads to the separate
      // slices below.
      if (SDL_Texture* t = painter.slicedTexture(*pic, iw, ih, xs, ys, local, localY, fillCenter, tint)) {
        Vec2 tl = map.at(x0, y0);
        painter.blit(t, static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)), iw, ih);
        return;
      }
    }
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        if (i == 1 && j == 1 && !fillCenter) continue;
        SDL_FRect src{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        if (src.w <= 0 || src.h <= 0 || xd[i + 1] - xd[i] <= 0.01f || yd[j + 1] - yd[j] <= 0.01f) continue;
        // One common scale lets all the slices draw from the same resampled copy instead of one
        // copy per stretch ratio.
        painter.drawPicture(pic, map.quad(xd[i], yd[j], xd[i + 1], yd[j + 1]), color_, &src, s * std::min(fx, fy));
      }
    }
    return;
  }

  // A sliced image without a picture also ends up here and becomes a plain fill.
  if (type != Type::Filled || fillAmount >= 1.0f) {
    painter.drawPicture(pic, map.quad(x0, y0, x0 + w, y0 + h), color_);
    return;
  }
  const float amount = mathf::clamp01(fillAmount);
  if (amount <= 0) return;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    bool horizontal = fillMethod == FillMethod::Horizontal;
    bool fromEnd = fillOrigin == 1;  // right, or top
    SDL_FRect src{0, 0, pw, ph};
    float qx0 = x0, qy0 = y0, qx1 = x0 + w, qy1 = y0 + h;
    if (horizontal) {
      src.w = pw * amount;
      if (fromEnd) src.x = pw - src.w;
      // Source and quad lose the same share, so the picture is cut, not squeezed. At amount 0.25
      // from the right, with pw 80 and w 200, src.x is 60, src.w 20, and the quad keeps the last
      // 50 pixels.
      if (fromEnd) qx0 = qx1 - w * amount; else qx1 = qx0 + w * amount;
    } else {
      src.h = ph * amount;
      // y runs down in the picture: the bottom origin keeps the lower part
      if (!fromEnd) src.y = ph - src.h;
      if (fromEnd) qy1 = qy0 + h * amount; else qy0 = qy1 - h * amount;
    }
    painter.drawPicture(pic, map.quad(qx0, qy0, qx1, qy1), color_, &src, w / pw);
    return;
  }

  // radial: a fan from the centre, from the origin's direction round by amount x 360 degrees
  static const float kStart[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left (y up)
  const float start = kStart[std::clamp(fillOrigin, 0, 3)];
  const float sweep = amount * 2 * kPi * (fillClockwise ? -1.0f : 1.0f);
  std::vector<float> angles{start};
  // the rectangle's corners inside the sweep keep the edges straight
  const float cornerAngles[4] = {std::atan2(h, w), std::atan2(h, -w), std::atan2(-h, -w), std::atan2(-h, w)};
  for (float ca : cornerAngles) {
    for (int turn = -2; turn <= 2; ++turn) {
      float a = ca + turn * 2 * kPi;
      // Dividing by the signed sweep gives progress from 0 to 1 in either direction. The extra
      // turns bring a corner into range: starting at 180 degrees counterclockwise, the corner at
      // -135 is found as 225.
      float rel = (a - start) / sweep;
      if (rel > 0 && rel < 1) angles.push_back(a);
    }
  }
  angles.push_back(start + sweep);
  std::sort(angles.begin(), angles.end(), [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });

  std::vector<render::Painter::Vertex> verts;
  std::vector<int> idx;
  auto vertexAt = [&](Vec2 local) {
    Vec2 uv{local.x / w * pw, local.y / h * ph};
    verts.push_back({map.at(x0 + local.x, y0 + local.y), uv, color_});
  };
  vertexAt({w * 0.5f, h * 0.5f});
  for (float a : angles) vertexAt(edgePoint(w, h, a));
  // Vertex 0 is the centre; each two neighbouring edge points form a triangle with it, so the
  // angles must be sorted by now.
  for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
  painter.drawTriangles(pic, verts, idx, w / pw, h / ph);
}

}  // namespace rt
