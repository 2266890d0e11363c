#include "render/pictures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/engine.h"
#include "runtime/log.h"

namespace rt::render {

std::filesystem::path assetRoot() {
  return Engine::exists() ? Engine::current().assetRoot() : std::filesystem::path{};
}

namespace {
// Textures held by other statics may outlive the pictures at the process's end.
bool gPicturesGone = false;
}  // namespace

Pictures& Pictures::instance() {
  static Pictures p;
  return p;
}

bool Pictures::alive() { return !gPicturesGone; }

Pictures::~Pictures() {
  gPicturesGone = true;
  clear();
  for (auto& [k, p] : memory_) SDL_FreeSurface(p.surface);
}

void Pictures::clear() {
  for (auto& [k, p] : loaded_) SDL_FreeSurface(p.surface);
  loaded_.clear();
  failed_.clear();
  errors_.clear();
}

const Picture* Pictures::get(const std::string& name) { return get(assetRoot(), name); }

const Picture* Pictures::keep(Picture& p, const std::string& name, SDL_Surface* surface) {
  p.name = name;
  p.surface = surface;
  p.width = surface->w;
  p.height = surface->h;
  p.serial = ++serial_;
  p.opaque = -1;
  return &p;
}

const Picture* Pictures::putMemory(const std::string& name, SDL_Surface* surface) {
  forgetMemory(name);
  return keep(memory_[name], name, surface);
}

void Pictures::forgetMemory(const std::string& name) {
  auto it = memory_.find(name);
  if (it == memory_.end()) return;
  SDL_FreeSurface(it->second.surface);
  memory_.erase(it);
}

const Picture* Pictures::get(const std::filesystem::path& root, const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto it = memory_.find(name); it != memory_.end()) return &it->second;
  std::filesystem::path file = root.empty() ? std::filesystem::path(name) : root / name;
  std::string key = file.string();
  if (auto it = loaded_.find(key); it != loaded_.end()) return &it->second;
  if (failed_.count(key)) return nullptr;

  SDL_Surface* raw = IMG_Load(key.c_str());
  SDL_Surface* surface = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (raw) SDL_FreeSurface(raw);
  if (!surface) {
    std::error_code ec;
    std::string why = std::filesystem::exists(file, ec) ? std::string(IMG_GetError()) : "no such file";
    log::error("picture '{}' cannot be read ({}): {}", name, key, why);
    failed_[key] = true;
    if (std::find(errors_.begin(), errors_.end(), name) == errors_.end()) errors_.push_back(name);
    return nullptr;
  }
  return keep(loaded_[key], name, surface);
}

namespace {

// Filter taps of one axis: for each output index, the first source index and its weights.
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;  // count[i] weights per output, packed, stride `stride`
  int stride = 0;
};

Taps makeTaps(int srcSize, int dstSize) {
  Taps t;
  const float scale = static_cast<float>(dstSize) / static_cast<float>(srcSize);
  const float support = scale < 1 ? 1.0f / scale : 1.0f;  // tent half-width in source pixels
  t.stride = static_cast<int>(std::ceil(support * 2)) + 2;
  t.first.resize(dstSize);
  t.count.resize(dstSize);
  t.weights.assign(static_cast<std::size_t>(dstSize) * t.stride, 0.0f);
  for (int i = 0; i < dstSize; ++i) {
    const float centre = (static_cast<float>(i) + 0.5f) / scale - 0.5f;
    int lo = static_cast<int>(std::floor(centre - support)) + 1;
    int hi = static_cast<int>(std::ceil(centre + support)) - 1;
    lo = std::max(lo, 0);
    hi = std::min(hi, srcSize - 1);
    if (hi < lo) hi = lo = std::clamp(static_cast<int>(std::lround(centre)), 0, srcSize - 1);
    float sum = 0;
    int n = std::min(hi - lo + 1, t.stride);
    for (int k = 0; k < n; ++k) {
      float w = std::max(0.0f, 1.0f - std::fabs((static_cast<float>(lo + k) - centre) / support));
      t.weights[static_cast<std::size_t>(i) * t.stride + k] = w;
      sum += w;
    }
    if (sum <= 0) {
      t.weights[static_cast<std::size_t>(i) * t.stride] = 1;
      n = 1;
      sum = 1;
    }
    for (int k = 0; k < n; ++k) t.weights[static_cast<std::size_t>(i) * t.stride + k] /= sum;
    t.first[i] = lo;
    t.count[i] = n;
  }
  return t;
}

}  // namespace

bool fullyOpaque(const Picture& picture) {
  if (picture.opaque < 0) {
    picture.opaque = 1;
    const SDL_Surface* s = picture.surface;
    for (int y = 0; s && y < s->h && picture.opaque; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) {
        if ((row[x] >> 24) != 0xffu) {
          picture.opaque = 0;
          break;
        }
      }
    }
  }
  return picture.opaque == 1;
}

SDL_Surface* resample(const SDL_Surface* src, int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  const int sw = src->w, sh = src->h;
  // premultiplied floats, so transparent pixels lend no colour to their neighbours
  std::vector<float> pre(static_cast<std::size_t>(sw) * sh * 4);
  for (int y = 0; y < sh; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src->pixels) + y * src->pitch);
    for (int x = 0; x < sw; ++x) {
      std::uint32_t p = row[x];
      float a = static_cast<float>(p >> 24) / 255.0f;
      float* d = &pre[(static_cast<std::size_t>(y) * sw + x) * 4];
      d[0] = static_cast<float>((p >> 16) & 255) * a;
      d[1] = static_cast<float>((p >> 8) & 255) * a;
      d[2] = static_cast<float>(p & 255) * a;
      d[3] = a;
    }
  }
  Taps tx = makeTaps(sw, w), ty = makeTaps(sh, h);
  // horizontal pass
  std::vector<float> mid(static_cast<std::size_t>(w) * sh * 4);
  for (int y = 0; y < sh; ++y) {
    const float* srow = &pre[static_cast<std::size_t>(y) * sw * 4];
    float* drow = &mid[static_cast<std::size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x) {
      float acc[4] = {0, 0, 0, 0};
      const float* wt = &tx.weights[static_cast<std::size_t>(x) * tx.stride];
      const float* s = srow + static_cast<std::size_t>(tx.first[x]) * 4;
      for (int k = 0; k < tx.count[x]; ++k, s += 4) {
        acc[0] += s[0] * wt[k];
        acc[1] += s[1] * wt[k];
        acc[2] += s[2] * wt[k];
        acc[3] += s[3] * wt[k];
      }
      std::copy(acc, acc + 4, drow + static_cast<std::size_t>(x) * 4);
    }
  }
  // vertical pass, back to straight alpha
  for (int y = 0; y < h; ++y) {
    auto* orow = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch);
    const float* wt = &ty.weights[static_cast<std::size_t>(y) * ty.stride];
    for (int x = 0; x < w; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < ty.count[y]; ++k) {
        const float* s = &mid[(static_cast<std::size_t>(ty.first[y] + k) * w + x) * 4];
        acc[0] += s[0] * wt[k];
        acc[1] += s[1] * wt[k];
        acc[2] += s[2] * wt[k];
        acc[3] += s[3] * wt[k];
      }
      float a = std::clamp(acc[3], 0.0f, 1.0f);
      std::uint32_t A = static_cast<std::uint32_t>(std::lround(a * 255));
      std::uint32_t R = 0, G = 0, B = 0;
      if (a > 0) {
        R = static_cast<std::uint32_t>(std::clamp(std::lround(acc[0] / a), 0L, 255L));
        G = static_cast<std::uint32_t>(std::clamp(std::lround(acc[1] / a), 0L, 255L));
        B = static_cast<std::uint32_t>(std::clamp(std::lround(acc[2] / a), 0L, 255L));
      }
      orow[x] = (A << 24) | (R << 16) | (G << 8) | B;
    }
  }
  return out;
}

}  // namespace rt::render
