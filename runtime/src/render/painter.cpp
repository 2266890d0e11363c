/*
 * Draws pictures, fills, lines and meshes through an SDL renderer, picking a path by renderer
 * type, rotation and scale. Resampled, tinted, sliced and turned copies are cached, and on the
 * software renderer parts known to be opaque are copied without blending. The caches share a pixel
 * budget per frame and age by frame number, so beginFrame comes before a frame's drawing and
 * endFrame after it. opaque_ is keyed by texture pointer: an entry left behind by a destroyed
 * texture could be taken for that of a new one at the same address.
 */
#include "render/painter.h"

#include <algorithm>
#include <cmath>

#include "render/fonts.h"
#include "render/turned_blit.h"
#include "runtime/render/camera.h"
#include "runtime/transform.h"

namespace rt::render {

namespace {

// Resampled copies made in one frame stop here; bigger sizes wait for later frames.
constexpr std::size_t kResampleBudget = 6u << 20;
// A resampled copy nobody drew for this many frames is dropped.
constexpr std::uint64_t kKeepFrames = 90;

// A standing strip is 1 wide and 16 tall, so it fades along y instead of x. The texels are white
// and only alpha varies, which leaves the line's colour to whoever draws with it.
SDL_Texture* makeFeather(SDL_Renderer* r, bool standing) {
  // 16 texels across: the line's core at full alpha, two texels of fall-off each side
  constexpr int kW = 16;
  SDL_Surface* s = standing ? SDL_CreateRGBSurfaceWithFormat(0, 1, kW, 32, SDL_PIXELFORMAT_ARGB8888)
                            : SDL_CreateRGBSurfaceWithFormat(0, kW, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int i = 0; i < kW; ++i) {
    // Distance to the nearer side over 2.5: texel 0 gives 0.2 and alpha 51, texel 1 gives 0.6 and
    // alpha 153, texel 2 reaches full alpha.
    float edge = std::min(i + 0.5f, kW - i - 0.5f) / 2.5f;
    auto a = static_cast<std::uint32_t>(std::lround(std::clamp(edge, 0.0f, 1.0f) * 255));
    // A standing strip moves on by one pitch, in bytes, per texel; a lying one stays in row 0 and
    // steps by pixel.
    reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + (standing ? i * s->pitch : 0))[standing ? 0 : i] =
        (a << 24) | 0xffffffu;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
}

// White texels let shapes without a picture use the same textured draws. drawPicture relies on the
// 4 x 4 size for its source rectangle.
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
  // x1 and y1 are one past the last column and row. The pixels are read as 32 bits with alpha in
  // the top byte.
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
  // Each pass drops at most one line per side and then tests again, since a row that failed only
  // in a column now removed may pass. It ends when all four edges are opaque or nothing is left.
  while (changed && x0 < x1 && y0 < y1) {
    changed = false;
    if (!rowOpaque(y0)) { ++y0; changed = true; }
    if (y0 < y1 && !rowOpaque(y1 - 1)) { --y1; changed = true; }
    if (x0 < x1 && y0 < y1 && !colOpaque(x0)) { ++x0; changed = true; }
    if (x0 < x1 && y0 < y1 && !colOpaque(x1 - 1)) { --x1; changed = true; }
  }
  if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
  // Peeling only looks at the edges: a hole inside (a slot cut through a
  // table's rail) would be copied over what lies beneath. Keep the largest
  // part of the rectangle beside the holes' bounds.
  int hx0 = x1, hy0 = y1, hx1 = x0 - 1, hy1 = y0 - 1;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (alphaAt(x, y) == 255) continue;
      hx0 = std::min(hx0, x), hx1 = std::max(hx1, x);
      hy0 = std::min(hy0, y), hy1 = std::max(hy1, y);
    }
  }
  if (hx1 < hx0) return {x0, y0, x1 - x0, y1 - y0};
  // Full-height strips left and right of the holes, then full-width strips above and below. In a
  // 100 x 60 rectangle with a hole over x 40 to 49 and y 20 to 29 they measure 40 x 60, 50 x 60,
  // 100 x 20 and 100 x 30; the second wins, as a tie keeps the earlier one.
  const SDL_Rect sides[] = {{x0, y0, hx0 - x0, y1 - y0}, {hx1 + 1, y0, x1 - hx1 - 1, y1 - y0},
                            {x0, y0, x1 - x0, hy0 - y0}, {x0, hy1 + 1, x1 - x0, y1 - hy1 - 1}};
  SDL_Rect best{0, 0, 0, 0};
  for (const SDL_Rect& r : sides) {
    if (r.w > 0 && r.h > 0 && r.w * r.h > best.w * best.h) best = r;
  }
  return best;
}

// Multiplies every pixel by the colour (0xAARRGGBB), as drawing with a colour modulation would.
void tintSurface(SDL_Surface* s, std::uint32_t tint) {
  if (tint == 0xffffffffu) return;
  const std::uint32_t ta = tint >> 24, tr = (tint >> 16) & 255, tg = (tint >> 8) & 255, tb = tint & 255;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      std::uint32_t p = row[x];
      // Adding 127 before the division rounds to the nearest value: 200 by 128 gives 25727 / 255,
      // which is 100. Alpha is multiplied on its own and not into the colours.
      row[x] = (((p >> 24) * ta + 127) / 255 << 24) | ((((p >> 16) & 255) * tr + 127) / 255 << 16) |
               ((((p >> 8) & 255) * tg + 127) / 255 << 8) | (((p & 255) * tb + 127) / 255);
    }
  }
}

// The modulation stays on the texture until it is set again, so blit, which wants the texels as
// they are, puts it back to 255.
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
  // orthographicSize is half the visible height in world units: 720 pixels at size 5 give 72
  // pixels per unit. The lower limit keeps a size of 0 from dividing by zero.
  v.pixelsPerUnit = static_cast<float>(height) / (2.0f * std::max(camera.orthographicSize, 1e-4f));
  v.cullingMask = camera.cullingMask;
  return v;
}

Painter::Painter(Device& device, const RenderSettings& settings)
    : device_(device), settings_(settings) {
  feather_ = makeFeather(device_.sdl(), false);
  featherAcross_ = makeFeather(device_.sdl(), true);
  white_ = makeWhite(device_.sdl());
  SDL_SetRenderDrawBlendMode(device_.sdl(), SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
  // The textures released here belong to the device's renderer, so the device has to outlive the
  // Painter.
  Fonts::instance().dropTextures(device_.sdl());
  for (auto& [k, e] : textures_) SDL_DestroyTexture(e.texture);
  for (auto& [k, e] : sliced_) SDL_DestroyTexture(e.texture);
  for (auto& [k, e] : turned_) {
    SDL_FreeSurface(e.surface);
    if (e.patch) SDL_DestroyTexture(e.patch);
  }
  if (feather_) SDL_DestroyTexture(feather_);
  if (featherAcross_) SDL_DestroyTexture(featherAcross_);
  if (lineScratch_) SDL_DestroyTexture(lineScratch_);
  if (white_) SDL_DestroyTexture(white_);
}

// Sets the clock that cache ages are measured by and refills the resampling budget. Without this
// call a spent budget would stay spent and new copies would be refused.
void Painter::beginFrame(std::uint64_t frame) {
  frame_ = frame;
  resampledThisFrame_ = 0;
  stats = {};
}

void Painter::endFrame() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A copy with its own size or a tint can be made again and is aged out. Untinted full-size
    // textures stay until the picture's serial changes or the Painter is destroyed.
    bool resampled = std::get<1>(it->first) != 0 || std::get<3>(it->first) != 0xffffffffu;
    if (resampled && frame_ - it->second.lastUsed > kKeepFrames) {
      opaque_.erase(it->second.texture);
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  // The picture's serial is part of a sliced key, so a copy of an outdated picture is not replaced
  // on lookup; it simply stops being used and goes here.
  for (auto it = sliced_.begin(); it != sliced_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      opaque_.erase(it->second.texture);
      SDL_DestroyTexture(it->second.texture);
      it = sliced_.erase(it);
    } else {
      ++it;
    }
  }
  // A turned entry owns a surface and perhaps a patch texture, and both must be released; only the
  // patch has a place in opaque_.
  for (auto it = turned_.begin(); it != turned_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      SDL_FreeSurface(it->second.surface);
      if (it->second.patch) {
        opaque_.erase(it->second.patch);
        SDL_DestroyTexture(it->second.patch);
      }
      it = turned_.erase(it);
    } else {
      ++it;
    }
  }
  Fonts::instance().endFrame(device_.sdl(), frame_);
}

// Only the bounding box is compared, so a turned quad may pass although just an empty corner of
// its box touches the frame.
bool Painter::onFrame(const Quad& q) const {
  const Quad::Bounds b = q.bounds();
  return b.maxX >= 0 && b.maxY >= 0 && b.minX <= static_cast<float>(device_.width()) &&
         b.minY <= static_cast<float>(device_.height());
}

// Writes a turned picture straight into the software frame's pixels, from a cached surface that is
// already resampled and tinted. False means nothing was drawn: there is no ARGB8888 target, the
// budget is spent, or a surface or patch could not be made. drawPicture then tries drawTurned.
bool Painter::drawTurnedInFrame(const Picture& picture, const SDL_FRect& src, int w, int h, const Quad& q, Color color) {
  SDL_Surface* frame = device_.target();
  if (!frame || frame->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  SDL_Color k = toSdl(color);
  const std::uint32_t tint = (std::uint32_t{k.a} << 24) | (std::uint32_t{k.r} << 16) | (std::uint32_t{k.g} << 8) | k.b;
  // In the key 0 x 0 stands for the picture's own size, so both ways of asking for it share one
  // entry.
  if (w == picture.width && h == picture.height) w = h = 0;
  auto key = std::make_tuple(&picture, w, h, tint);
  auto it = turned_.find(key);
  // The key holds only the picture's address. A different serial means the surface was made from
  // an earlier state of it, so surface and patch are both dropped.
  if (it != turned_.end() && it->second.serial != picture.serial) {
    SDL_FreeSurface(it->second.surface);
    if (it->second.patch) {
      opaque_.erase(it->second.patch);
      SDL_DestroyTexture(it->second.patch);
    }
    turned_.erase(it);
    it = turned_.end();
  }
  if (it == turned_.end()) {
    const int ow = w == 0 ? picture.width : w, oh = w == 0 ? picture.height : h;
    const auto pixels = static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh);
    // Turned surfaces draw on the same budget as textures and sliced copies, so a frame with many
    // new ones makes only some of them.
    if (resampledThisFrame_ + pixels > kResampleBudget || ow > 8192 || oh > 8192) return false;
    resampledThisFrame_ += pixels;
    SDL_Surface* made = w == 0 ? SDL_ConvertSurfaceFormat(picture.surface, SDL_PIXELFORMAT_ARGB8888, 0)
                               : resample(picture.surface, w, h);
    if (!made) return false;
    tintSurface(made, tint);
    it = turned_.emplace(key, SurfaceEntry{made, picture.serial, frame_}).first;
  }
  it->second.lastUsed = frame_;
  SDL_Rect part{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                std::max(1, static_cast<int>(std::lround(src.w))), std::max(1, static_cast<int>(std::lround(src.h)))};
  SDL_Rect clip{0, 0, frame->w, frame->h};
  // blitTurned writes the pixels itself, outside SDL's clipping, so the clip has to be fetched and
  // passed on. Without one the whole frame is the limit.
  if (SDL_RenderIsClipEnabled(device_.sdl())) SDL_RenderGetClipRect(device_.sdl(), &clip);
  SurfaceEntry& e = it->second;
  // Still means the same clip and four corners within 0.01 pixel of the last draw from this entry.
  // Objects sharing picture, size and tint share the entry too, so drawing them in turn at
  // different places counts as movement.
  bool still = e.drawn && SDL_RectEquals(&e.clip, &clip);
  for (int k = 0; k < 4 && still; ++k) still = Vec2::distance(e.quad.p[k], q.p[k]) < 0.01f;
  e.quad = q;
  e.clip = clip;
  e.drawn = true;
  SDL_Surface* pic = e.surface;
  const bool large = static_cast<long>(part.w) * part.h > kSmoothTurnPixels;
  // The patch shows the old position, so any movement discards it. A large picture gets a new one
  // as soon as two draws in a row agree.
  if (!still && e.patch) {
    opaque_.erase(e.patch);
    SDL_DestroyTexture(e.patch);
    e.patch = nullptr;
  }
  if (large && still) {
    // drawn smoothly once, into a picture of its own, then copied while it stays
    if (!e.patch && !makeTurnedPatch(e, part, q)) return false;
    blit(e.patch, e.patchRect.x, e.patchRect.y, e.patchRect.w, e.patchRect.h);
    return true;
  }
  // what SDL has queued is drawn first, so this lands over it
  SDL_RenderFlush(device_.sdl());
  if (SDL_MUSTLOCK(frame)) SDL_LockSurface(frame);
  if (SDL_MUSTLOCK(pic)) SDL_LockSurface(pic);
  // a large picture in motion: the nearest texel (its motion hides the stairs)
  blitTurned(pic, part, q, frame, clip, large ? TurnedSampling::Nearest : TurnedSampling::Smooth);
  if (SDL_MUSTLOCK(pic)) SDL_UnlockSurface(pic);
  if (SDL_MUSTLOCK(frame)) SDL_UnlockSurface(frame);
  return true;
}

// Turns the picture once onto a transparent surface that covers the quad, cut to the frame, and
// keeps it as a texture with its opaque core. Later draws then cost an ordinary blit. Returns
// false when the quad misses the frame or SDL cannot create the surface or texture.
bool Painter::makeTurnedPatch(SurfaceEntry& e, const SDL_Rect& part, const Quad& q) {
  const Quad::Bounds b = q.bounds();
  SDL_Rect box{static_cast<int>(std::floor(b.minX)), static_cast<int>(std::floor(b.minY)), 0, 0};
  // The box takes in each pixel touched and one more on the far side: x from 10.3 to 20.6 gives
  // box.x 10 and box.w 12.
  box.w = static_cast<int>(std::ceil(b.maxX)) - box.x + 1;
  box.h = static_cast<int>(std::ceil(b.maxY)) - box.y + 1;
  SDL_Rect onFrame{0, 0, device_.width(), device_.height()};
  if (!SDL_IntersectRect(&box, &onFrame, &box)) return false;
  SDL_Surface* patch = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!patch) return false;
  Quad local = q;
  // The quad moves into the patch's own coordinates. This has to follow the intersection, which
  // may have shifted the box's corner.
  for (Vec2& p : local.p) p = p - Vec2{static_cast<float>(box.x), static_cast<float>(box.y)};
  SDL_Rect all{0, 0, box.w, box.h};
  blitTurned(e.surface, part, local, patch, all, TurnedSampling::Smooth, false);
  e.patch = SDL_CreateTextureFromSurface(device_.sdl(), patch);
  if (e.patch) {
    SDL_SetTextureBlendMode(e.patch, SDL_BLENDMODE_BLEND);
    opaque_[e.patch] = opaqueCore(patch);
    e.patchRect = box;
  }
  SDL_FreeSurface(patch);
  return e.patch != nullptr;
}

bool Painter::resamples(float sx, float sy) const {
  // Less than 1 percent off on both axes counts as full size, so tiny differences in layout do not
  // fill the cache with nearly equal copies.
  if (std::fabs(sx - 1) < 0.01f && std::fabs(sy - 1) < 0.01f) return false;
  // the software renderer samples the nearest texel; hardware filters well unless shrinking a lot
  return device_.software() || sx < 0.6f || sy < 0.6f;
}

// Hands out the cached texture of a picture at w x h with the tint multiplied in, making it if
// needed. The Painter keeps ownership, and endFrame may destroy a copy that has gone unused. Null
// means the budget or size limit was passed or SDL failed; callers then try a plainer version.
SDL_Texture* Painter::texture(const Picture& picture, int w, int h, std::uint32_t tint) {
  if (w == picture.width && h == picture.height) w = h = 0;
  auto key = std::make_tuple(&picture, w, h, tint);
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
  // The untouched full-size texture is made outside the budget, so it remains available as the
  // last resort when the budget is spent.
  if (w == 0 && tint == 0xffffffffu) {
    t = SDL_CreateTextureFromSurface(device_.sdl(), picture.surface);
    // On hardware the core stays empty, which makes copyOpaqueCore decline, so the scan over the
    // pixels is saved.
    if (device_.software()) core = opaqueCore(picture.surface);
  } else {
    const int ow = w == 0 ? picture.width : w, oh = w == 0 ? picture.height : h;
    pixels = static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh);
    // A copy that would pass the budget is refused before any work is done. One larger than
    // 6291456 pixels, such as 3000 x 2100, does not fit even at the start of a frame, so its
    // callers stay on their fallback.
    if (resampledThisFrame_ + pixels > kResampleBudget || ow > 8192 || oh > 8192) return nullptr;
    resampledThisFrame_ += pixels;
    // tintSurface writes in place, so a full-size copy is duplicated first to leave the picture's
    // own pixels unchanged.
    SDL_Surface* s = w == 0 ? SDL_DuplicateSurface(picture.surface) : resample(picture.surface, w, h);
    if (s) tintSurface(s, tint);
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

// Puts nine slices together in one w x h texture. xs and ys are the cuts in picture pixels, xd and
// yd the matching cuts in the result, each running from 0 to the full size. On null Image::draw
// draws the slices one by one.
SDL_Texture* Painter::slicedTexture(const Picture& picture, int w, int h, const float xs[4], const float ys[4],
                                    const float xd[4], const float yd[4], bool fillCenter, std::uint32_t tint) {
  char key[256];
  // Only the inner cuts enter the key, since the outer ones follow from the picture, w and h. Cuts
  // that print alike to one decimal share a copy.
  std::snprintf(key, sizeof key, "%p|%llu|%d|%d|%.1f|%.1f|%.1f|%.1f|%.1f|%.1f|%.1f|%.1f|%d|%08x",
                static_cast<const void*>(&picture), picture.serial, w, h, static_cast<double>(xs[1]),
                static_cast<double>(xs[2]), static_cast<double>(ys[1]), static_cast<double>(ys[2]),
                static_cast<double>(xd[1]), static_cast<double>(xd[2]), static_cast<double>(yd[1]),
                static_cast<double>(yd[2]), fillCenter ? 1 : 0, tint);
  if (auto it = sliced_.find(key); it != sliced_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || resampledThisFrame_ + pixels > kResampleBudget) return nullptr;
  resampledThisFrame_ += pixels;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter) continue;
      // Rounding the cut positions and not the widths makes neighbours meet: cuts at 0, 10.4 and
      // 20.6 become 0, 10 and 21, giving widths of 10 and 11 without a gap.
      int sx0 = static_cast<int>(std::lround(xs[i])), sx1 = static_cast<int>(std::lround(xs[i + 1]));
      int sy0 = static_cast<int>(std::lround(ys[j])), sy1 = static_cast<int>(std::lround(ys[j + 1]));
      int dx0 = static_cast<int>(std::lround(xd[i])), dx1 = static_cast<int>(std::lround(xd[i + 1]));
      int dy0 = static_cast<int>(std::lround(yd[j])), dy1 = static_cast<int>(std::lround(yd[j + 1]));
      if (sx1 <= sx0 || sy1 <= sy0 || dx1 <= dx0 || dy1 <= dy0) continue;
      // Each slice is cut out before it is scaled, so that filtering at its edge cannot pull in
      // texels from the slice next to it.
      SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, sx1 - sx0, sy1 - sy0, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!part) continue;
      SDL_Rect from{sx0, sy0, sx1 - sx0, sy1 - sy0};
      // With blending off the pixels arrive with their alpha unchanged; blended onto an empty
      // surface, half-transparent ones would come out darker. The picture's surface goes back to
      // blending straight after.
      SDL_SetSurfaceBlendMode(picture.surface, SDL_BLENDMODE_NONE);
      SDL_BlitSurface(picture.surface, &from, part, nullptr);
      SDL_SetSurfaceBlendMode(picture.surface, SDL_BLENDMODE_BLEND);
      SDL_Surface* scaled = resample(part, dx1 - dx0, dy1 - dy0);
      SDL_FreeSurface(part);
      if (!scaled) continue;
      SDL_SetSurfaceBlendMode(scaled, SDL_BLENDMODE_NONE);
      SDL_Rect to{dx0, dy0, dx1 - dx0, dy1 - dy0};
      SDL_BlitSurface(scaled, nullptr, out, &to);
      SDL_FreeSurface(scaled);
    }
  }
  // The tint comes before the search for the opaque core, because a tint with alpha below 255
  // leaves no opaque pixels.
  tintSurface(out, tint);
  SDL_Texture* t = SDL_CreateTextureFromSurface(device_.sdl(), out);
  SDL_Rect core = opaqueCore(out);
  SDL_FreeSurface(out);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  sliced_[key] = Entry{t, picture.serial, frame_, pixels};
  opaque_[t] = core;
  return t;
}

// Draws 1:1 from the texture's top left at whole pixels. Any tint has to be in the texels already,
// as the modulation is reset to white.
void Painter::blit(SDL_Texture* texture, int x, int y, int w, int h) {
  if (x > device_.width() || y > device_.height() || x + w < 0 || y + h < 0) return;
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_Rect src{0, 0, w, h};
  SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
  if (!copyOpaqueCore(texture, src, dst)) {
    SDL_Rect d{x, y, w, h};
    SDL_RenderCopy(device_.sdl(), texture, &src, &d);
  }
}

// Copies src 1:1 to dst's position, the opaque core with blending off and the strips around it
// blended. dst's size is ignored, so the caller has to make sure that nothing is scaled or
// flipped. Returns false with nothing drawn when there is no core or it covers less than a quarter
// of src, where extra copies gain little.
bool Painter::copyOpaqueCore(SDL_Texture* tex, const SDL_Rect& src, const SDL_FRect& dst) {
  auto it = opaque_.find(tex);
  if (it == opaque_.end() || it->second.w == 0) return false;
  SDL_Rect core;
  if (!SDL_IntersectRect(&it->second, &src, &core) || core.w * core.h * 4 < src.w * src.h) return false;
  // The offset from texture to frame: src.x 8 drawn at 100 gives dx 92, so a core starting at 20
  // lands at 112.
  const int dx = static_cast<int>(std::lround(dst.x)) - src.x, dy = static_cast<int>(std::lround(dst.y)) - src.y;
  auto copy = [&](SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    SDL_Rect d{r.x + dx, r.y + dy, r.w, r.h};
    SDL_RenderCopy(device_.sdl(), tex, &r, &d);
  };
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  copy(core);
  // Blending must be back before the strips, whose pixels may be partly transparent, and for the
  // texture's next use.
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  copy({src.x, src.y, src.w, core.y - src.y});                                            // above
  copy({src.x, core.y + core.h, src.w, src.y + src.h - core.y - core.h});                 // below
  copy({src.x, core.y, core.x - src.x, core.h});                                          // left
  copy({core.x + core.w, core.y, src.x + src.w - core.x - core.w, core.h});               // right
  return true;
}

Fonts& Painter::fonts() { return Fonts::instance(); }

void Painter::fillQuad(const Quad& q, Color color) { drawPicture(nullptr, q, color, nullptr); }

// Draws src, in pixels of the original picture, over the quad; a null src means the whole picture
// and a null picture a plain colour. The corners run top left, top right, bottom right, bottom
// left as seen in the picture. It tries a plain fill, then an upright copy, then a turned copy on
// the software renderer, and ends with two triangles. A uniformScale above 0 replaces the measured
// scale when a copy's size is chosen.
void Painter::drawPicture(const Picture* picture, const Quad& q, Color color, const SDL_FRect* src, float uniformScale) {
  if (color.a <= 0) return;
  const float pw = picture ? static_cast<float>(picture->width) : 1.0f;
  const float ph = picture ? static_cast<float>(picture->height) : 1.0f;
  SDL_FRect s = src ? *src : SDL_FRect{0, 0, pw, ph};
  if (s.w <= 0 || s.h <= 0) return;

  Vec2 ex = q.p[1] - q.p[0], ey = q.p[3] - q.p[0];
  const float lenX = ex.magnitude(), lenY = ey.magnitude();
  if (lenX < 0.01f || lenY < 0.01f || !onFrame(q)) return;
  const bool axisAligned = std::fabs(ex.y) < 0.01f && std::fabs(ey.x) < 0.01f;
  if (!picture && axisAligned) {
    // a plain rectangle is a fill, far cheaper than stretching a texture over it
    SDL_Color k = toSdl(color);
    SDL_SetRenderDrawBlendMode(device_.sdl(), k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(device_.sdl(), k.r, k.g, k.b, k.a);
    SDL_FRect r{std::min(q.p[0].x, q.p[1].x), std::min(q.p[0].y, q.p[3].y), lenX, lenY};
    SDL_RenderFillRectF(device_.sdl(), &r);
    SDL_SetRenderDrawBlendMode(device_.sdl(), SDL_BLENDMODE_BLEND);
    return;
  }

  // the scale each picture pixel is drawn at, and the texture to draw from
  float sx = lenX / s.w, sy = lenY / s.h;
  if (uniformScale > 0) sx = sy = uniformScale;
  SDL_Texture* tex = white_;
  float texW = 4, texH = 4;
  // the software renderer draws a tinted copy; hardware modulates as it draws
  std::uint32_t tint = 0xffffffffu;
  // Only upright pictures get the tint here. For turned ones drawTurnedInFrame tints its own
  // surface, and the paths after it take the colour while drawing.
  if (picture && axisAligned && device_.software()) {
    SDL_Color k = toSdl(color);
    tint = (std::uint32_t{k.a} << 24) | (std::uint32_t{k.r} << 16) | (std::uint32_t{k.g} << 8) | k.b;
  }
  if (!picture) {
    s = {0, 0, 4, 4};
  } else {
    tex = nullptr;
    if (resamples(sx, sy)) {
      int rw = std::max(1, static_cast<int>(std::lround(pw * sx)));
      int rh = std::max(1, static_cast<int>(std::lround(ph * sy)));
      tex = texture(*picture, rw, rh, tint);
      if (tex) {
        // The factors come from the rounded size, so src matches the copy's real texels. A 100 x
        // 50 picture at scale 0.5 gives a 50 x 25 copy with kx 0.5, and a src.x of 40 becomes 20.
        float kx = static_cast<float>(rw) / pw, ky = static_cast<float>(rh) / ph;
        s = {s.x * kx, s.y * ky, s.w * kx, s.h * ky};
        texW = static_cast<float>(rw);
        texH = static_cast<float>(rh);
      }
    }
    // Either no resampling is wanted or the copy was refused. s is changed only on success, so it
    // still fits the full-size picture.
    if (!tex) {
      tex = texture(*picture, 0, 0, tint);
      texW = pw;
      texH = ph;
    }
    // A tinted copy needs budget even at full size. When that is refused too, the plain texture is
    // used and the colour is applied by modulation.
    if (!tex && tint != 0xffffffffu) {
      tex = texture(*picture);
      tint = 0xffffffffu;
    }
    if (!tex) return;
    if (tint != 0xffffffffu) color = Color::white();  // already in the copy
  }

  if (axisAligned) {
    // A mirrored quad has p[1] left of p[0] or p[3] above it. The minimum finds the top left
    // corner either way, and the flip flags carry the mirroring.
    SDL_FRect dst{std::min(q.p[0].x, q.p[1].x), std::min(q.p[0].y, q.p[3].y), lenX, lenY};
    int flip = SDL_FLIP_NONE;
    if (ex.x < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (ey.y < 0) flip |= SDL_FLIP_VERTICAL;
    modulate(tex, color);
    SDL_Rect si{static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)),
                std::max(1, static_cast<int>(std::lround(s.w))), std::max(1, static_cast<int>(std::lround(s.h)))};
    // copyOpaqueCore cannot scale, so the sizes must agree to within half a pixel. The colour must
    // be white as well, since an alpha below 1 would be lost with blending off.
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
  // A turned rectangle: the software renderer turns a picture smoothly (its
  // triangles sample the nearest texel and leave stairs along the edges).
  if (device_.software() && std::fabs(Vec2::dot(ex, ey)) < 0.01f * lenX * lenY) {
    if (picture && drawTurnedInFrame(*picture, s, static_cast<int>(texW), static_cast<int>(texH), q, color)) return;
    if (drawTurned(tex, s, q, color)) return;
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

// Has SDL turn an upright rectangle of the quad's size about the shared centre, which is the
// midpoint of two opposite corners. False when SDL refuses, so that drawPicture can go on to the
// triangles.
bool Painter::drawTurned(SDL_Texture* tex, const SDL_FRect& src, const Quad& q, Color color) {
  Vec2 ex = q.p[1] - q.p[0], ey = q.p[3] - q.p[0];
  const float lenX = ex.magnitude(), lenY = ey.magnitude();
  Vec2 centre = (q.p[0] + q.p[2]) * 0.5f;
  SDL_FRect dst{centre.x - lenX * 0.5f, centre.y - lenY * 0.5f, lenX, lenY};
  // With y down, the angle grows clockwise, as SDL expects. An x edge of (0, 50), pointing
  // straight down, gives 90.
  const double angle = std::atan2(ex.y, ex.x) * kRad2Deg;
  // y down: an unmirrored quad turns its x edge into its y edge clockwise
  const bool mirrored = ex.x * ey.y - ex.y * ey.x < 0;
  SDL_Rect si{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
              std::max(1, static_cast<int>(std::lround(src.w))), std::max(1, static_cast<int>(std::lround(src.h)))};
  modulate(tex, color);
  return SDL_RenderCopyExF(device_.sdl(), tex, &si, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE) == 0;
}

// Draws one straight segment with soft sides and ends by working out for each pixel how much of it
// the line covers. The coverage goes into a reused scratch texture as white with varying alpha,
// and the colour is added by modulation.
void Painter::drawLineSegment(Vec2 a, Vec2 b, float width, Color color) {
  Vec2 d = b - a;
  const float len = d.magnitude();
  if (len < 0.01f || color.a <= 0) return;
  const Vec2 u = d / len;
  const float half = width * 0.5f;
  // The line is drawn in pieces of at most kPiece pixels along it, each from
  // its own small box of coverage, so a long slanted line costs its length,
  // not its bounding box. A pixel belongs to the piece its foot on the line
  // falls in, so the pieces meet without seams.
  constexpr float kPiece = 40;
  // A length of 100 gives 3 pieces of 33.3 pixels each.
  const int pieces = std::max(1, static_cast<int>(std::ceil(len / kPiece)));
  // Room beyond the half width for partly covered pixels; the outer ends of the line get the same
  // 1.5 pixels below.
  const float reach = half + 1.5f;
  for (int k = 0; k < pieces; ++k) {
    const float t0 = len * k / pieces, t1 = len * (k + 1) / pieces;
    const bool first = k == 0, last = k == pieces - 1;
    Vec2 p0 = a + u * (first ? t0 - 1.5f : t0), p1 = a + u * (last ? t1 + 1.5f : t1);
    float x0 = std::floor(std::min(p0.x, p1.x) - reach), x1 = std::ceil(std::max(p0.x, p1.x) + reach);
    float y0 = std::floor(std::min(p0.y, p1.y) - reach), y1 = std::ceil(std::max(p0.y, p1.y) + reach);
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    if (w <= 0 || h <= 0 || w > 512 || h > 512) continue;
    // The scratch texture is replaced when a piece is too wide or too tall for it. The minimum of
    // 64 on each side keeps small pieces from causing a new one each time.
    if (!lineScratch_ || lineScratchW_ < w || lineScratchH_ < h) {
      if (lineScratch_) SDL_DestroyTexture(lineScratch_);
      lineScratchW_ = std::max(w, 64);
      lineScratchH_ = std::max(h, 64);
      lineScratch_ = SDL_CreateTexture(device_.sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       lineScratchW_, lineScratchH_);
      if (!lineScratch_) return;
      SDL_SetTextureBlendMode(lineScratch_, SDL_BLENDMODE_BLEND);
    }
    linePixels_.assign(static_cast<std::size_t>(w) * h, 0u);
    bool any = false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The pixel's centre relative to a. The dot product with the unit direction u gives the
        // distance along the line, and the cross product further down the distance from it.
        Vec2 p{x0 + x + 0.5f - a.x, y0 + y + 0.5f - a.y};
        float t = p.x * u.x + p.y * u.y;
        // A pixel exactly at t1 goes to the next piece, whose t0 comes from the same expression,
        // so none is blended twice. The first and last pieces stay open outwards to hold the soft
        // ends.
        if ((!first && t < t0) || (!last && t >= t1)) continue;
        float dist = std::fabs(p.x * u.y - p.y * u.x);
        // The edge fades over one pixel: with half at 2, cover is 1 up to a distance of 1.5, 0.5
        // at 2 and 0 from 2.5 on.
        float cover = std::clamp(half + 0.5f - dist, 0.0f, 1.0f);
        // Centres beyond either end keep at most half their cover, and none from half a pixel out.
        if (t < 0) cover *= std::clamp(0.5f + t, 0.0f, 1.0f);
        if (t > len) cover *= std::clamp(0.5f + len - t, 0.0f, 1.0f);
        if (cover <= 0) continue;
        linePixels_[static_cast<std::size_t>(y) * w + x] = (static_cast<std::uint32_t>(cover * 255.0f + 0.5f) << 24) | 0xffffffu;
        any = true;
      }
    }
    if (!any) continue;
    SDL_Rect area{0, 0, w, h};
    // Only a w x h corner is uploaded and drawn, as the rest of the scratch texture may still hold
    // earlier pieces.
    SDL_UpdateTexture(lineScratch_, &area, linePixels_.data(), w * 4);
    SDL_Rect dst{static_cast<int>(x0), static_cast<int>(y0), w, h};
    modulate(lineScratch_, color);
    SDL_RenderCopy(device_.sdl(), lineScratch_, &area, &dst);
  }
}

// Draws a mesh whose uv values are in pixels of the original picture, as in Image's radial fill.
// scaleX and scaleY, the drawn size over the picture's size, serve only to choose a copy. Without
// a picture each vertex samples the middle of the white texture, so the vertex colours show alone.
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
        // These factors take uv from the picture to the copy: with a width of 100 and a copy of
        // 50, kx is 0.5 and uv.x 40 becomes 20 / 50, or 0.4.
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

// The indices are read in threes and must lie within v. A null texture is allowed and draws the
// vertex colours alone.
void Painter::drawGeometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx) {
  if (texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  SDL_RenderGeometry(device_.sdl(), texture, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

// Stretches the whole texture over dst. A null texture, a fully transparent colour or a dst
// outside the frame ends the call before the texture's modulation is touched.
void Painter::drawTexture(SDL_Texture* texture, const SDL_FRect& dst, Color color) {
  if (!texture || color.a <= 0) return;
  if (dst.x > static_cast<float>(device_.width()) || dst.y > static_cast<float>(device_.height()) || dst.x + dst.w < 0 ||
      dst.y + dst.h < 0)
    return;
  modulate(texture, color);
  SDL_RenderCopyF(device_.sdl(), texture, nullptr, &dst);
}

// The texture coordinates are tied to the corners, in the same order as in drawPicture, so turned
// and mirrored quads need no case of their own.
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

// A null rect removes the clip. drawTurnedInFrame reads the setting back from SDL, so a clip set
// here holds for turned pictures too.
void Painter::setClip(const SDL_Rect* rect) { SDL_RenderSetClipRect(device_.sdl(), rect); }

}  // namespace rt::render
