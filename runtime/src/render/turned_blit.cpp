#include "render/turned_blit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rt::render {

namespace {

// The frame columns x (whole pixels in [lo, hi]) at which f(x) = f0 + x k
// lies strictly between a and b; false when there are none.
bool span(float f0, float k, float a, float b, int& lo, int& hi) {
  if (std::fabs(k) < 1e-9f) return f0 > a && f0 < b;
  float x0 = (a - f0) / k, x1 = (b - f0) / k;
  if (x0 > x1) std::swap(x0, x1);
  lo = std::max(lo, static_cast<int>(std::floor(x0)) + 1);
  hi = std::min(hi, static_cast<int>(std::ceil(x1)) - 1);
  return lo <= hi;
}

constexpr std::uint32_t div255(std::uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

// A colour with straight alpha A whose channels are premultiplied, times 255
// (r, g, b up to 255 x 255), over the pixel d; or, onto a clear patch, the
// colour itself with straight alpha.
inline std::uint32_t over(std::uint32_t A, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t d,
                          bool onto) {
  if (!onto) {
    auto unmul = [A](std::uint32_t pm) { return std::min(255u, (pm + A / 2) / A); };
    return (A << 24) | (unmul(r) << 16) | (unmul(g) << 8) | unmul(b);
  }
  const std::uint32_t keep = 255 - A;
  auto mix = [&](std::uint32_t pm, int shift) { return std::min(255u, div255(pm) + div255(((d >> shift) & 0xffu) * keep)); };
  const std::uint32_t outA = std::min(255u, A + div255((d >> 24) * keep));
  return (outA << 24) | (mix(r, 16) << 16) | (mix(g, 8) << 8) | mix(b, 0);
}

}  // namespace

void blitTurned(const SDL_Surface* picture, const SDL_Rect& part, const Quad& q, SDL_Surface* frame, const SDL_Rect& clip,
                TurnedSampling sampling, bool blend) {
  if (!picture || !frame || part.w <= 0 || part.h <= 0) return;
  const Vec2 p0 = q.p[0], ex = q.p[1] - q.p[0], ey = q.p[3] - q.p[0];
  const float lx2 = Vec2::dot(ex, ex), ly2 = Vec2::dot(ey, ey);
  if (lx2 < 1e-6f || ly2 < 1e-6f) return;

  const Quad::Bounds b = q.bounds();
  const int cx0 = std::max({0, clip.x, static_cast<int>(std::floor(b.minX))});
  const int cx1 = std::min({frame->w - 1, clip.x + clip.w - 1, static_cast<int>(std::ceil(b.maxX))});
  const int cy0 = std::max({0, clip.y, static_cast<int>(std::floor(b.minY))});
  const int cy1 = std::min({frame->h - 1, clip.y + clip.h - 1, static_cast<int>(std::ceil(b.maxY))});
  if (cx0 > cx1 || cy0 > cy1) return;

  // texel coordinates (texel centres at whole numbers) of a frame pixel's centre
  const float w = static_cast<float>(part.w), h = static_cast<float>(part.h);
  const float ux = ex.x / lx2 * w, uy = ex.y / lx2 * w;  // along the picture's width per frame pixel
  const float vx = ey.x / ly2 * h, vy = ey.y / ly2 * h;  // along its height
  const int pitch = picture->pitch;
  const auto* base = static_cast<const std::uint8_t*>(picture->pixels) + part.y * pitch + part.x * 4;
  auto texel = [&](int i, int j) -> std::uint32_t {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(part.w) || static_cast<unsigned>(j) >= static_cast<unsigned>(part.h))
      return 0;
    return reinterpret_cast<const std::uint32_t*>(base + j * pitch)[i];
  };
  const bool nearest = sampling == TurnedSampling::Nearest;
  // nearest: the texel whose square holds the point; smooth: the four around it
  const float reachLo = nearest ? -0.5f : -1.0f, reachHiU = nearest ? w - 0.5f : w, reachHiV = nearest ? h - 0.5f : h;
  const auto dU = static_cast<std::int32_t>(std::lround(ux * 65536.0f));
  const auto dV = static_cast<std::int32_t>(std::lround(vx * 65536.0f));

  // drawn in tiles of the frame, so the texels a tile reads stay in the cache
  // however the picture is turned
  constexpr int kTile = 32;
  struct Row {
    int lo, hi;
    std::int32_t U, V;  // at lo, 16.16
  };
  std::vector<Row> rows(kTile);
  for (int band = cy0; band <= cy1; band += kTile) {
    const int last = std::min(cy1, band + kTile - 1);
    int left = INT_MAX, right = INT_MIN;
    for (int y = band; y <= last; ++y) {
      Row& r = rows[static_cast<std::size_t>(y - band)];
      const float dy = static_cast<float>(y) + 0.5f - p0.y;
      const float u0 = (0.5f - p0.x) * ux + dy * uy - 0.5f;  // at x = 0
      const float v0 = (0.5f - p0.x) * vx + dy * vy - 0.5f;
      r.lo = cx0;
      r.hi = cx1;
      if (!span(u0, ux, reachLo, reachHiU, r.lo, r.hi) || !span(v0, vx, reachLo, reachHiV, r.lo, r.hi)) {
        r.lo = 1;
        r.hi = 0;
        continue;
      }
      // nearest rounds to the texel: half a texel on, then truncated
      const float half = nearest ? 0.5f : 0.0f;
      r.U = static_cast<std::int32_t>(std::lround((u0 + half + ux * static_cast<float>(r.lo)) * 65536.0f));
      r.V = static_cast<std::int32_t>(std::lround((v0 + half + vx * static_cast<float>(r.lo)) * 65536.0f));
      left = std::min(left, r.lo);
      right = std::max(right, r.hi);
    }
    for (int tile = left; tile <= right; tile += kTile) {
      for (int y = band; y <= last; ++y) {
        const Row& r = rows[static_cast<std::size_t>(y - band)];
        const int lo = std::max(r.lo, tile), hi = std::min(r.hi, tile + kTile - 1);
        if (lo > hi) continue;
        std::int32_t U = r.U + (lo - r.lo) * dU, V = r.V + (lo - r.lo) * dV;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame->pixels) + y * frame->pitch);
        for (int x = lo; x <= hi; ++x, U += dU, V += dV) {
          const int i = U >> 16, j = V >> 16;
          if (nearest) {
            const std::uint32_t c = texel(i, j), A = c >> 24;
            if (A == 0xffu || (A && !blend)) {
              out[x] = c;
            } else if (A) {
              out[x] = over(A, ((c >> 16) & 0xffu) * A, ((c >> 8) & 0xffu) * A, (c & 0xffu) * A, out[x], true);
            }
            continue;
          }
          // seven bits of position between texels are plenty for the eye
          const std::uint32_t fu = (static_cast<std::uint32_t>(U) >> 9) & 0x7fu;
          const std::uint32_t fv = (static_cast<std::uint32_t>(V) >> 9) & 0x7fu;
          std::uint32_t c0, c1, c2, c3;
          // all four inside the part (i or j of -1 is outside: the texels before it are not the part's)
          if (static_cast<unsigned>(i) < static_cast<unsigned>(part.w - 1) &&
              static_cast<unsigned>(j) < static_cast<unsigned>(part.h - 1)) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(base + j * pitch) + i;
            const auto* next = reinterpret_cast<const std::uint32_t*>(base + (j + 1) * pitch) + i;
            c0 = row[0], c1 = row[1], c2 = next[0], c3 = next[1];
          } else {
            c0 = texel(i, j), c1 = texel(i + 1, j), c2 = texel(i, j + 1), c3 = texel(i + 1, j + 1);
          }
          if (((c0 | c1 | c2 | c3) >> 24) == 0) continue;
          const std::uint32_t w0 = (128 - fu) * (128 - fv), w1 = fu * (128 - fv), w2 = (128 - fu) * fv, w3 = fu * fv;
          if ((c0 & c1 & c2 & c3) >> 24 == 0xffu) {
            // the inside of the picture: opaque, no blending
            auto channel = [&](int shift) {
              return ((((c0 >> shift) & 0xffu) * w0 + ((c1 >> shift) & 0xffu) * w1 + ((c2 >> shift) & 0xffu) * w2 +
                       ((c3 >> shift) & 0xffu) * w3) >> 14) << shift;
            };
            out[x] = 0xff000000u | channel(16) | channel(8) | channel(0);
            continue;
          }
          // premultiplied, so a clear texel's colour weighs nothing
          const std::uint32_t k0 = ((c0 >> 24) * w0) >> 6, k1 = ((c1 >> 24) * w1) >> 6, k2 = ((c2 >> 24) * w2) >> 6,
                              k3 = ((c3 >> 24) * w3) >> 6;
          const std::uint32_t A = (k0 + k1 + k2 + k3) >> 8;
          if (A == 0) continue;
          auto channel = [&](int shift) {
            return (((c0 >> shift) & 0xffu) * k0 + ((c1 >> shift) & 0xffu) * k1 + ((c2 >> shift) & 0xffu) * k2 +
                    ((c3 >> shift) & 0xffu) * k3) >> 8;
          };
          out[x] = over(A, channel(16), channel(8), channel(0), out[x], blend);
        }
      }
    }
  }
}

}  // namespace rt::render
