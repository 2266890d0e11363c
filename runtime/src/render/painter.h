#pragma once
// The drawing operations components use, in SDL's screen pixels (origin at
// the top-left corner, y down). Keeps the textures of pictures, including
// copies resampled to the size they are drawn at, so the software renderer
// (which samples the nearest texel) draws smooth pictures and blits at 1:1.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "render/device.h"
#include "render/pictures.h"
#include "runtime/math.h"
#include "runtime/render/renderer.h"

namespace rt {
class Camera;
}

namespace rt::render {

class Fonts;

/// The camera a world renderer draws through.
struct View {
  Vec3 position;
  Quat inverseRotation;
  Quat rotation;
  float pixelsPerUnit = 1;
  int width = 0, height = 0;
  std::uint32_t cullingMask = 0xffffffffu;

  /// World point to SDL screen pixels.
  Vec2 toScreen(Vec3 world) const {
    Vec3 l = inverseRotation * (world - position);
    return {width * 0.5f + l.x * pixelsPerUnit, height * 0.5f - l.y * pixelsPerUnit};
  }
  /// World direction to a screen direction (y down), in pixels per world unit.
  Vec2 toScreenDirection(Vec3 dir) const {
    Vec3 l = inverseRotation * dir;
    return {l.x * pixelsPerUnit, -l.y * pixelsPerUnit};
  }
  static View of(const Camera& camera, int width, int height);
};

struct Quad {
  // top-left, top-right, bottom-right, bottom-left of the picture
  Vec2 p[4];

  /// The smallest upright box holding the quad.
  struct Bounds {
    float minX, minY, maxX, maxY;
  };
  Bounds bounds() const {
    Bounds b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const Vec2& v : p) {
      b.minX = std::min(b.minX, v.x);
      b.maxX = std::max(b.maxX, v.x);
      b.minY = std::min(b.minY, v.y);
      b.maxY = std::max(b.maxY, v.y);
    }
    return b;
  }
};

class Painter {
 public:
  Painter(Device& device, const RenderSettings& settings);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  Device& device() { return device_; }
  SDL_Renderer* sdl() { return device_.sdl(); }
  const RenderSettings& settings() const { return settings_; }
  void setSettings(const RenderSettings& s) { settings_ = s; }
  Fonts& fonts();

  void beginFrame(std::uint64_t frame);
  void endFrame();
  std::uint64_t frame() const { return frame_; }

  void setView(const View& v) { view_ = v; }
  const View& view() const { return view_; }

  /// The picture (or the part `src` of it, in its pixels) over the quad. Null
  /// picture: a plain quad of the colour.
  /// uniformScale > 0 picks the resampled copy for that scale (nine slices
  /// share one copy); otherwise the scale follows from the quad.
  void drawPicture(const Picture* picture, const Quad& quad, Color color, const SDL_FRect* src = nullptr,
                   float uniformScale = 0);
  /// A texture the caller owns over a quad.
  void drawTextureQuad(SDL_Texture* texture, const Quad& quad, Color color);
  void fillQuad(const Quad& quad, Color color);
  /// Triangles of a picture; u, v of the vertices in the picture's pixels.
  struct Vertex {
    Vec2 pos;
    Vec2 uv;
    Color color;
  };
  void drawTriangles(const Picture* picture, const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                     float scaleX, float scaleY);
  /// A texture the caller owns, at its own size.
  void drawTexture(SDL_Texture* texture, const SDL_FRect& dst, Color color);
  /// A texture across the width of a line: soft at both edges.
  SDL_Texture* featherTexture() const { return feather_; }
  /// One straight piece of line of one colour, its width in pixels, soft edged.
  void drawLineSegment(Vec2 a, Vec2 b, float width, Color color);
  void drawGeometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx);

  /// Clip rectangle in SDL pixels; null for none.
  void setClip(const SDL_Rect* rect);

  /// The texture of a picture at its own size, or resampled to w x h; with
  /// a tint other than opaque white, a copy with the colour multiplied in
  /// (the software renderer blends such a copy far faster than it modulates).
  SDL_Texture* texture(const Picture& picture, int w = 0, int h = 0, std::uint32_t tint = 0xffffffffu);
  /// Nine slices of a picture put together at w x h (software renderer): the
  /// slice edges xs, ys in picture pixels, xd, yd in the result's pixels.
  /// Drawn 1:1 afterwards, so the stretched parts need no scaled blending.
  SDL_Texture* slicedTexture(const Picture& picture, int w, int h, const float xs[4], const float ys[4],
                             const float xd[4], const float yd[4], bool fillCenter, std::uint32_t tint);
  /// Draws a texture of this painter at its own size, the opaque middle without blending.
  void blit(SDL_Texture* texture, int x, int y, int w, int h);
  /// Whether pictures drawn at another size are resampled first.
  bool resamples(float sx, float sy) const;

  Renderer::FrameStats stats;

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    unsigned long long serial = 0;
    std::uint64_t lastUsed = 0;
    std::size_t pixels = 0;
  };
  Device& device_;
  RenderSettings settings_;
  View view_;
  std::uint64_t frame_ = 0;
  std::map<std::tuple<const Picture*, int, int, std::uint32_t>, Entry> textures_;
  // the fully opaque inner rectangle of each picture texture (software renderer only)
  std::map<SDL_Texture*, SDL_Rect> opaque_;
  std::map<std::string, Entry> sliced_;
  // pictures at the size they are drawn turned, for drawing straight into a frame in memory
  struct SurfaceEntry {
    SDL_Surface* surface = nullptr;
    unsigned long long serial = 0;
    std::uint64_t lastUsed = 0;
    // where it was drawn last, to tell a still picture from one in motion
    Quad quad{};
    SDL_Rect clip{};
    bool drawn = false;
    // a still large picture, drawn smoothly once and copied while it stays
    SDL_Texture* patch = nullptr;
    SDL_Rect patchRect{};
  };
  std::map<std::tuple<const Picture*, int, int, std::uint32_t>, SurfaceEntry> turned_;
  bool drawTurnedInFrame(const Picture& picture, const SDL_FRect& src, int w, int h, const Quad& q, Color color);
  bool makeTurnedPatch(SurfaceEntry& e, const SDL_Rect& part, const Quad& q);
  /// Turned pictures larger than this (pixels) are sampled at the nearest texel while they move.
  static constexpr long kSmoothTurnPixels = 150000;
  /// False when the quad lies wholly off the frame (nothing to draw).
  bool onFrame(const Quad& q) const;
  bool copyOpaqueCore(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst);
  bool drawTurned(SDL_Texture* tex, const SDL_FRect& src, const Quad& q, Color color);
  std::size_t resampledThisFrame_ = 0;
  SDL_Texture* feather_ = nullptr;
  SDL_Texture* featherAcross_ = nullptr;  // the same, standing: 1 x 16
  SDL_Texture* lineScratch_ = nullptr;    // coverage of one piece of line at a time
  int lineScratchW_ = 0, lineScratchH_ = 0;
  std::vector<std::uint32_t> linePixels_;
  SDL_Texture* white_ = nullptr;
};

inline SDL_Color toSdl(Color c) {
  auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace rt::render
