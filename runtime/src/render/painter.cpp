#include "render/painter.h"

#include <algorithm>
#include <cmath>

#include "render/fonts.h"
#include "runtime/render/camera.h"
#include "runtime/transform.h"

namespace rt::render {

namespace {

// Resampled copies made in one frame stop here; bigger sizes wait for later frames.
constexpr std::size_t kResampleBudget = 6u << 20;
// A resampled copy nobody drew for this many frames is dropped.
constexpr std::uint64_t kKeepFrames = 90;

SDL_Texture* makeFeather(SDL_Renderer* r) {
  // 16 texels across: the line's core at full alpha, two texels of fall-off each side
  constexpr int kW = 16;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* px = static_cast<std::uint32_t*>(s->pixels);
  for (int i = 0; i < kW; ++i) {
    float edge = std::min(i + 0.5f, kW - i - 0.5f) / 2.5f;
    auto a = static_cast<std::uint32_t>(std::lround(std::clamp(edge, 0.0f, 1.0f) * 255));
    px[i] = (a << 24) | 0xffffffu;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
}

SDL_Texture* makeWhite(SDL_Renderer* r) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xffffffffu);
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

// The largest rectangle found by peeling edges off the picture until every
// pixel left is fully opaque; such a part can be copied without blending.
SDL_Rect opaqueCore(const SDL_Surface* s) {
  int x0 = 0, y0 = 0, x1 = s->w, y1 = s->h;
  auto alphaAt = [&](int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x] >> 24;
  };
  auto rowOpaque = [&](int y) {
    for (int x = x0; x < x1; ++x) {
      if (alphaAt(x, y) != 255) return false;
    }
    return true;
  };
  auto colOpaque = [&](int x) {
    for (int y = y0; y < y1; ++y) {
      if (alphaAt(x, y) != 255) return false;
    }
    return true;
  };
  bool changed = true;
  while (changed && x0 < x1 && y0 < y1) {
    changed = false;
    if (!rowOpaque(y0)) { ++y0; changed = true; }
    if (y0 < y1 && !rowOpaque(y1 - 1)) { --y1; changed = true; }
    if (x0 < x1 && y0 < y1 && !colOpaque(x0)) { ++x0; changed = true; }
    if (x0 < x1 && y0 < y1 && !colOpaque(x1 - 1)) { --x1; changed = true; }
  }
  if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

void modulate(SDL_Texture* t, Color c) {
  SDL_Color k = toSdl(c);
  SDL_SetTextureColorMod(t, k.r, k.g, k.b);
  SDL_SetTextureAlphaMod(t, k.a);
}

}  // namespace

View View::of(const Camera& camera, int width, int height) {
  View v;
  v.position = camera.transform().position();
  v.rotation = camera.transform().rotation();
  v.inverseRotation = v.rotation.inverse();
  v.width = width;
  v.height = height;
  v.pixelsPerUnit = static_cast<float>(height) / (2.0f * std::max(camera.orthographicSize, 1e-4f));
  v.cullingMask = camera.cullingMask;
  return v;
}

Painter::Painter(Device& device, const RenderSettings& settings)
    : device_(device), settings_(settings) {
  feather_ = makeFeather(device_.sdl());
  white_ = makeWhite(device_.sdl());
  SDL_SetRenderDrawBlendMode(device_.sdl(), SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
  Fonts::instance().dropTextures(device_.sdl());
  for (auto& [k, e] : textures_) SDL_DestroyTexture(e.texture);
  if (feather_) SDL_DestroyTexture(feather_);
  if (white_) SDL_DestroyTexture(white_);
}

void Painter::beginFrame(std::uint64_t frame) {
  frame_ = frame;
  resampledThisFrame_ = 0;
  stats = {};
}

void Painter::endFrame() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    bool resampled = std::get<1>(it->first) != 0;
    if (resampled && frame_ - it->second.lastUsed > kKeepFrames) {
      opaque_.erase(it->second.texture);
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  Fonts::instance().endFrame(device_.sdl(), frame_);
}

bool Painter::resamples(float sx, float sy) const {
  if (std::fabs(sx - 1) < 0.01f && std::fabs(sy - 1) < 0.01f) return false;
  // the software renderer samples the nearest texel; hardware filters well unless shrinking a lot
  return device_.software() || sx < 0.6f || sy < 0.6f;
}

SDL_Texture* Painter::texture(const Picture& picture, int w, int h) {
  if (w == picture.width && h == picture.height) w = h = 0;
  auto key = std::make_tuple(&picture, w, h);
  auto it = textures_.find(key);
  if (it != textures_.end() && it->second.serial == picture.serial) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  if (it != textures_.end()) {
    opaque_.erase(it->second.texture);
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
  }
  SDL_Texture* t = nullptr;
  std::size_t pixels = 0;
  SDL_Rect core{0, 0, 0, 0};
  if (w == 0) {
    t = SDL_CreateTextureFromSurface(device_.sdl(), picture.surface);
    if (device_.software()) core = opaqueCore(picture.surface);
  } else {
    pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (resampledThisFrame_ + pixels > kResampleBudget || w > 8192 || h > 8192) return nullptr;
    resampledThisFrame_ += pixels;
    SDL_Surface* s = resample(picture.surface, w, h);
    if (s) {
      t = SDL_CreateTextureFromSurface(device_.sdl(), s);
      if (device_.software()) core = opaqueCore(s);
      SDL_FreeSurface(s);
    }
  }
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  textures_[key] = Entry{t, picture.serial, frame_, pixels};
  opaque_[t] = core;
  return t;
}

bool Painter::copyOpaqueCore(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst) {
  auto it = opaque_.find(tex);
  if (it == opaque_.end() || it->second.w == 0) return false;
  SDL_Rect core;
  if (!SDL_IntersectRect(&it->second, &src, &core) || core.w * core.h * 4 < src.w * src.h) return false;
  const int dx = static_cast<int>(std::lround(dst.x)) - src.x, dy = static_cast<int>(std::lround(dst.y)) - src.y;
  auto copy = [&](SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    SDL_Rect d{r.x + dx, r.y + dy, r.w, r.h};
    SDL_RenderCopy(device_.sdl(), tex, &r, &d);
  };
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  copy(core);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  copy({src.x, src.y, src.w, core.y - src.y});                                            // above
  copy({src.x, core.y + core.h, src.w, src.y + src.h - core.y - core.h});                 // below
  copy({src.x, core.y, core.x - src.x, core.h});                                          // left
  copy({core.x + core.w, core.y, src.x + src.w - core.x - core.w, core.h});               // right
  return true;
}

Fonts& Painter::fonts() { return Fonts::instance(); }

void Painter::fillQuad(const Quad& q, Color color) { drawPicture(nullptr, q, color, nullptr); }

void Painter::drawPicture(const Picture* picture, const Quad& q, Color color, const SDL_FRect* src, float uniformScale) {
  if (color.a <= 0) return;
  const float pw = picture ? static_cast<float>(picture->width) : 1.0f;
  const float ph = picture ? static_cast<float>(picture->height) : 1.0f;
  SDL_FRect s = src ? *src : SDL_FRect{0, 0, pw, ph};
  if (s.w <= 0 || s.h <= 0) return;

  Vec2 ex = q.p[1] - q.p[0], ey = q.p[3] - q.p[0];
  const float lenX = ex.magnitude(), lenY = ey.magnitude();
  if (lenX < 0.01f || lenY < 0.01f) return;
  const bool axisAligned = std::fabs(ex.y) < 0.01f && std::fabs(ey.x) < 0.01f;

  // the scale each picture pixel is drawn at, and the texture to draw from
  float sx = lenX / s.w, sy = lenY / s.h;
  if (uniformScale > 0) sx = sy = uniformScale;
  SDL_Texture* tex = white_;
  float texW = 4, texH = 4;
  if (!picture) {
    s = {0, 0, 4, 4};
  } else {
    tex = nullptr;
    if (resamples(sx, sy)) {
      int rw = std::max(1, static_cast<int>(std::lround(pw * sx)));
      int rh = std::max(1, static_cast<int>(std::lround(ph * sy)));
      tex = texture(*picture, rw, rh);
      if (tex) {
        float kx = static_cast<float>(rw) / pw, ky = static_cast<float>(rh) / ph;
        s = {s.x * kx, s.y * ky, s.w * kx, s.h * ky};
        texW = static_cast<float>(rw);
        texH = static_cast<float>(rh);
      }
    }
    if (!tex) {
      tex = texture(*picture);
      texW = pw;
      texH = ph;
    }
    if (!tex) return;
  }

  if (axisAligned) {
    SDL_FRect dst{std::min(q.p[0].x, q.p[1].x), std::min(q.p[0].y, q.p[3].y), lenX, lenY};
    int flip = SDL_FLIP_NONE;
    if (ex.x < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (ey.y < 0) flip |= SDL_FLIP_VERTICAL;
    modulate(tex, color);
    SDL_Rect si{static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)),
                std::max(1, static_cast<int>(std::lround(s.w))), std::max(1, static_cast<int>(std::lround(s.h)))};
    const bool oneToOne = std::fabs(dst.w - static_cast<float>(si.w)) < 0.5f && std::fabs(dst.h - static_cast<float>(si.h)) < 0.5f;
    const bool plain = color.r >= 1 && color.g >= 1 && color.b >= 1 && color.a >= 1;
    if (flip == SDL_FLIP_NONE && oneToOne && plain && device_.software() && copyOpaqueCore(tex, si, dst)) {
      // copied: the opaque middle without blending, the edges blended
    } else if (flip == SDL_FLIP_NONE) {
      SDL_RenderCopyF(device_.sdl(), tex, &si, &dst);
    } else {
      SDL_RenderCopyExF(device_.sdl(), tex, &si, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    return;
  }
  SDL_Color c = toSdl(color);
  float u0 = std::clamp(s.x / texW, 0.0f, 1.0f), v0 = std::clamp(s.y / texH, 0.0f, 1.0f);
  float u1 = std::clamp((s.x + s.w) / texW, 0.0f, 1.0f), v1 = std::clamp((s.y + s.h) / texH, 0.0f, 1.0f);
  std::vector<SDL_Vertex> v = {
      {{q.p[0].x, q.p[0].y}, c, {u0, v0}},
      {{q.p[1].x, q.p[1].y}, c, {u1, v0}},
      {{q.p[2].x, q.p[2].y}, c, {u1, v1}},
      {{q.p[3].x, q.p[3].y}, c, {u0, v1}},
  };
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(device_.sdl(), tex, v.data(), 4, idx, 6);
}

void Painter::drawTriangles(const Picture* picture, const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                            float scaleX, float scaleY) {
  if (vertices.empty() || indices.empty()) return;
  SDL_Texture* tex = white_;
  float texW = 4, texH = 4, kx = 0, ky = 0;
  if (picture) {
    tex = nullptr;
    kx = 1;
    ky = 1;
    if (resamples(scaleX, scaleY)) {
      int rw = std::max(1, static_cast<int>(std::lround(picture->width * scaleX)));
      int rh = std::max(1, static_cast<int>(std::lround(picture->height * scaleY)));
      tex = texture(*picture, rw, rh);
      if (tex) {
        texW = static_cast<float>(rw);
        texH = static_cast<float>(rh);
        kx = texW / static_cast<float>(picture->width);
        ky = texH / static_cast<float>(picture->height);
      }
    }
    if (!tex) {
      tex = texture(*picture);
      texW = static_cast<float>(picture->width);
      texH = static_cast<float>(picture->height);
      kx = ky = 1;
    }
    if (!tex) return;
  }
  std::vector<SDL_Vertex> v;
  v.reserve(vertices.size());
  for (const Vertex& in : vertices) {
    SDL_Vertex o;
    o.position = {in.pos.x, in.pos.y};
    o.color = toSdl(in.color);
    // SDL refuses the whole batch when a coordinate strays below 0 or above 1 by rounding
    o.tex_coord = picture ? SDL_FPoint{std::clamp(in.uv.x * kx / texW, 0.0f, 1.0f), std::clamp(in.uv.y * ky / texH, 0.0f, 1.0f)}
                          : SDL_FPoint{0.5f, 0.5f};
    v.push_back(o);
  }
  drawGeometry(tex, v, indices);
}

void Painter::drawGeometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx) {
  if (texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  SDL_RenderGeometry(device_.sdl(), texture, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

void Painter::drawTexture(SDL_Texture* texture, const SDL_FRect& dst, Color color) {
  if (!texture || color.a <= 0) return;
  modulate(texture, color);
  SDL_RenderCopyF(device_.sdl(), texture, nullptr, &dst);
}

void Painter::drawTextureQuad(SDL_Texture* texture, const Quad& q, Color color) {
  if (!texture || color.a <= 0) return;
  SDL_Color c = toSdl(color);
  std::vector<SDL_Vertex> v = {
      {{q.p[0].x, q.p[0].y}, c, {0, 0}},
      {{q.p[1].x, q.p[1].y}, c, {1, 0}},
      {{q.p[2].x, q.p[2].y}, c, {1, 1}},
      {{q.p[3].x, q.p[3].y}, c, {0, 1}},
  };
  drawGeometry(texture, v, {0, 1, 2, 0, 2, 3});
}

void Painter::setClip(const SDL_Rect* rect) { SDL_RenderSetClipRect(device_.sdl(), rect); }

}  // namespace rt::render
