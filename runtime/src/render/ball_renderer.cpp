#include "runtime/render/ball_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/device.h"
#include "render/painter.h"
#include "render/pictures.h"
#include "runtime/transform.h"

namespace rt {

namespace render {

struct BallCache {
  SDL_Renderer* owner = nullptr;
  SDL_Texture* texture = nullptr;
  // the renderer that made the texture is gone once the generation moves on
  unsigned long long generation = 0;
  void dropTexture() {
    if (texture && generation == deviceGeneration()) SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  int size = 0;  // texture side in pixels
  Quat rotation{0, 0, 0, 0};
  unsigned long long mapSerial = 0, shadeSerial = 0;
  std::vector<std::uint32_t> pixels;
  // per disc pixel, for this size: where it is, its normal in the view, its
  // coverage, and the shading laid over it (premultiplied colour, 1 - alpha)
  struct Texel {
    int index;
    float nx, ny, nz;
    float cover;
    float shade[3];
    float keep;
  };
  std::vector<Texel> disc;
  int discFor = 0;
  unsigned long long discShadeSerial = 0;
  // the surface map resampled to about one texel per disc pixel
  SDL_Surface* map = nullptr;
  int mapFor = 0;
  unsigned long long mapFromSerial = 0;

  ~BallCache() {
    dropTexture();
    if (map) SDL_FreeSurface(map);
  }
};

}  // namespace render

namespace {

inline void unpack(std::uint32_t p, float out[4]) {
  out[0] = static_cast<float>((p >> 16) & 255);
  out[1] = static_cast<float>((p >> 8) & 255);
  out[2] = static_cast<float>(p & 255);
  out[3] = static_cast<float>(p >> 24);
}

// Bilinear sample of an equirectangular map: u wraps around, v is held at the poles.
void sampleMap(const SDL_Surface* map, float u, float v, float out[3]) {
  const int w = map->w, h = map->h;
  float x = u - 0.5f, y = std::clamp(v - 0.5f, 0.0f, static_cast<float>(h - 1));
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(y);
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  int x1 = x0 + 1, y1 = std::min(y0 + 1, h - 1);
  x0 = ((x0 % w) + w) % w;
  x1 = ((x1 % w) + w) % w;
  auto px = [&](int xx, int yy) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(map->pixels) + yy * map->pitch)[xx];
  };
  float a[4], b[4], c[4], d[4];
  unpack(px(x0, y0), a);
  unpack(px(x1, y0), b);
  unpack(px(x0, y1), c);
  unpack(px(x1, y1), d);
  for (int k = 0; k < 3; ++k) {
    float top = a[k] + (b[k] - a[k]) * fx, bottom = c[k] + (d[k] - c[k]) * fx;
    out[k] = top + (bottom - top) * fy;
  }
}

bool sameRotation(Quat a, Quat b) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  return std::fabs(dot) > 1.0f - 1e-7f;
}

// atan2 within about 0.1 degree, several times cheaper than the library's.
inline float fastAtan2(float y, float x) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  const float mx = std::max(ax, ay), mn = std::min(ax, ay);
  if (mx < 1e-12f) return 0.0f;
  const float a = mn / mx;
  float r = a * (kPi / 4) - a * (a - 1) * (0.2447f + 0.0663f * a);
  if (ay > ax) r = kPi / 2 - r;
  if (x < 0) r = kPi - r;
  return y < 0 ? -r : r;
}

}  // namespace

BallRenderer::BallRenderer() : cache_(std::make_unique<render::BallCache>()) { sortingLayerName = "Default"; }
BallRenderer::~BallRenderer() = default;

void BallRenderer::draw(render::Painter& painter) {
  const render::Picture* map = render::Pictures::instance().get(surfaceMap.name);
  if (!map) return;
  const render::Picture* shadePic = shade.empty() ? nullptr : render::Pictures::instance().get(shade.name);
  const render::View& view = painter.view();
  const Transform& t = transform();
  const float rpxExact = radius * std::fabs(t.lossyScale().x) * view.pixelsPerUnit;
  const int diameter = std::max(2, static_cast<int>(std::lround(2 * rpxExact)));
  const int size = diameter + 2;
  const float r = diameter * 0.5f;
  const float c = size * 0.5f;
  render::BallCache& k = *cache_;
  const Vec2 centre = view.toScreen(t.position());
  // off the screen: neither drawn nor redrawn
  if (centre.x + c < 0 || centre.y + c < 0 || centre.x - c > static_cast<float>(view.width) ||
      centre.y - c > static_cast<float>(view.height)) {
    return;
  }

  // the view turned into the ball's own frame
  const Quat toBall = t.rotation().inverse() * view.rotation;
  const bool sameOwner = k.owner == painter.sdl() && k.generation == render::deviceGeneration();
  bool redraw = !k.texture || !sameOwner || k.size != size || k.mapSerial != map->serial ||
                k.shadeSerial != (shadePic ? shadePic->serial : 0) || !sameRotation(k.rotation, toBall);
  if (!sameOwner || k.size != size || !k.texture) {
    k.dropTexture();
    k.texture = SDL_CreateTexture(painter.sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size, size);
    k.generation = render::deviceGeneration();
    if (!k.texture) return;
    SDL_SetTextureBlendMode(k.texture, SDL_BLENDMODE_BLEND);
    k.owner = painter.sdl();
    k.size = size;
    k.pixels.assign(static_cast<std::size_t>(size) * size, 0);
  }
  const unsigned long long shadeSerial = shadePic ? shadePic->serial : 0;
  if (k.discFor != diameter || k.discShadeSerial != shadeSerial) {
    SDL_Surface* shadeScaled = shadePic ? render::resample(shadePic->surface, diameter, diameter) : nullptr;
    k.disc.clear();
    for (int py = 0; py < size; ++py) {
      for (int px = 0; px < size; ++px) {
        float nx = (px + 0.5f - c) / r, ny = -(py + 0.5f - c) / r;
        float d = std::sqrt(nx * nx + ny * ny);
        float cover = std::clamp((1.0f - d) * r + 0.5f, 0.0f, 1.0f);
        if (cover <= 0) continue;
        if (d > 1) {
          nx /= d;
          ny /= d;
        }
        render::BallCache::Texel tx{py * size + px, nx, ny, -std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny)), cover,
                                    {0, 0, 0}, 1};
        int sx = px - 1, sy = py - 1;
        if (shadeScaled && sx >= 0 && sy >= 0 && sx < shadeScaled->w && sy < shadeScaled->h) {
          float sv[4];
          unpack(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(shadeScaled->pixels) +
                                                        sy * shadeScaled->pitch)[sx],
                 sv);
          float a = sv[3] / 255.0f;
          tx.shade[0] = sv[0] * a;
          tx.shade[1] = sv[1] * a;
          tx.shade[2] = sv[2] * a;
          tx.keep = 1 - a;
        }
        k.disc.push_back(tx);
      }
    }
    if (shadeScaled) SDL_FreeSurface(shadeScaled);
    k.discFor = diameter;
    k.discShadeSerial = shadeSerial;
    redraw = true;
  }
  // about one map texel per pixel round the ball's equator
  const int mapW = std::clamp(static_cast<int>(std::lround(kPi * diameter * 1.25f)), 32, map->width);
  if (!k.map || k.mapFor != mapW || k.mapFromSerial != map->serial) {
    if (k.map) SDL_FreeSurface(k.map);
    k.map = render::resample(map->surface, mapW, std::max(16, mapW * map->height / map->width));
    k.mapFor = mapW;
    k.mapFromSerial = map->serial;
    redraw = true;
  }
  if (redraw && k.map) {
    ++painter.stats.ballsRedrawn;
    k.rotation = toBall;
    k.mapSerial = map->serial;
    k.shadeSerial = shadeSerial;
    // the rotation matrix of toBall
    const float x = toBall.x, y = toBall.y, z = toBall.z, w = toBall.w;
    const float m00 = 1 - 2 * (y * y + z * z), m01 = 2 * (x * y - w * z), m02 = 2 * (x * z + w * y);
    const float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z), m12 = 2 * (y * z - w * x);
    const float m20 = 2 * (x * z - w * y), m21 = 2 * (y * z + w * x), m22 = 1 - 2 * (x * x + y * y);
    const float uScale = static_cast<float>(k.map->w) / (2 * kPi), vScale = static_cast<float>(k.map->h) / kPi;
    std::fill(k.pixels.begin(), k.pixels.end(), 0u);
    for (const auto& tx : k.disc) {
      // the visible half faces the camera, which looks along +z of the view
      float bx = m00 * tx.nx + m01 * tx.ny + m02 * tx.nz;
      float by = m10 * tx.nx + m11 * tx.ny + m12 * tx.nz;
      float bz = m20 * tx.nx + m21 * tx.ny + m22 * tx.nz;
      // longitude 0 faces the viewer of an unturned ball, so the numbers read the right way round
      float lon = fastAtan2(bx, -bz);
      float lat = fastAtan2(std::clamp(by, -1.0f, 1.0f), std::sqrt(std::max(0.0f, bx * bx + bz * bz)));
      float col[3];
      sampleMap(k.map, (lon + kPi) * uScale, (kPi / 2 - lat) * vScale, col);
      auto u8 = [](float v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
      k.pixels[static_cast<std::size_t>(tx.index)] = (u8(tx.cover * 255.0f) << 24) |
                                                     (u8(tx.shade[0] + col[0] * tx.keep) << 16) |
                                                     (u8(tx.shade[1] + col[1] * tx.keep) << 8) |
                                                     u8(tx.shade[2] + col[2] * tx.keep);
    }
    SDL_UpdateTexture(k.texture, nullptr, k.pixels.data(), size * 4);
  }
  SDL_FRect dst{std::round(centre.x - c), std::round(centre.y - c), static_cast<float>(size), static_cast<float>(size)};
  painter.drawTexture(k.texture, dst, color_);
}

}  // namespace rt
