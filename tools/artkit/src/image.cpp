#include "artkit/image.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace art {

namespace {

uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0)); }

// One horizontal or vertical box pass over premultiplied bytes, radius r.
void boxPass(std::vector<float>& src, std::vector<float>& dst, int w, int h, int r, bool horizontal) {
  const int n = horizontal ? w : h;
  const int lines = horizontal ? h : w;
  const float inv = 1.0f / static_cast<float>(2 * r + 1);
  for (int line = 0; line < lines; ++line) {
    auto at = [&](int i) -> size_t {
      i = std::clamp(i, 0, n - 1);
      return horizontal ? (static_cast<size_t>(line) * w + i) * 4 : (static_cast<size_t>(i) * w + line) * 4;
    };
    float acc[4] = {0, 0, 0, 0};
    for (int i = -r; i <= r; ++i)
      for (int c = 0; c < 4; ++c) acc[c] += src[at(i) + c];
    for (int i = 0; i < n; ++i) {
      const size_t o = at(i);
      for (int c = 0; c < 4; ++c) dst[o + c] = acc[c] * inv;
      const size_t add = at(i + r + 1), sub = at(i - r);
      for (int c = 0; c < 4; ++c) acc[c] += src[add + c] - src[sub + c];
    }
  }
}

}  // namespace

Image::Image(int width, int height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot create a " + std::to_string(width) + "x" + std::to_string(height) + " picture");
}

Image Image::load(const std::filesystem::path& file) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw std::runtime_error("cannot read picture " + file.string());
  }
  Image img(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
  cairo_t* cr = cairo_create(img.surface_);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return img;
}

Image::~Image() {
  if (surface_) cairo_surface_destroy(surface_);
}

Image::Image(Image&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)), width_(other.width_), height_(other.height_) {}

Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = std::exchange(other.surface_, nullptr);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

void Image::flushed() const { cairo_surface_flush(surface_); }

Rgba Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  flushed();
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const uint32_t p = *reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4);
  const double a = ((p >> 24) & 0xff) / 255.0;
  if (a <= 0) return {0, 0, 0, 0};
  return {((p >> 16) & 0xff) / 255.0 / a, ((p >> 8) & 0xff) / 255.0 / a, (p & 0xff) / 255.0 / a, a};
}

void Image::setPixel(int x, int y, const Rgba& c0) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const Rgba c = clamped(c0);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const uint32_t p = (uint32_t{toByte(c.a)} << 24) | (uint32_t{toByte(c.r * c.a)} << 16) |
                     (uint32_t{toByte(c.g * c.a)} << 8) | uint32_t{toByte(c.b * c.a)};
  *reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4) = p;
}

Rgba Image::sample(double x, double y) const {
  x -= 0.5;
  y -= 0.5;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  Rgba acc{0, 0, 0, 0};
  const int xs[2] = {std::clamp(x0, 0, width_ - 1), std::clamp(x0 + 1, 0, width_ - 1)};
  const int ys[2] = {std::clamp(y0, 0, height_ - 1), std::clamp(y0 + 1, 0, height_ - 1)};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const double wgt = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
      const Rgba p = pixel(xs[i], ys[j]);
      acc.r += p.r * p.a * wgt;
      acc.g += p.g * p.a * wgt;
      acc.b += p.b * p.a * wgt;
      acc.a += p.a * wgt;
    }
  if (acc.a <= 1e-9) return {0, 0, 0, 0};
  return {acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a};
}

void Image::fill(const std::function<Rgba(int, int)>& f) {
  flushed();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) setPixel(x, y, f(x, y));
  cairo_surface_mark_dirty(surface_);
}

void Image::blur(double sigma) {
  if (sigma <= 0) return;
  flushed();
  const size_t n = static_cast<size_t>(width_) * height_ * 4;
  std::vector<float> a(n), b(n);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      for (int c = 0; c < 4; ++c)
        a[(static_cast<size_t>(y) * width_ + x) * 4 + c] = data[static_cast<size_t>(y) * stride + x * 4 + c];
  // Three box passes of this width approximate the Gaussian.
  const int r = std::max(1, static_cast<int>(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)));
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(a, b, width_, height_, r, true);
    boxPass(b, a, width_, height_, r, false);
  }
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
      const float alpha = std::clamp(a[i + 3], 0.0f, 255.0f);
      for (int c = 0; c < 4; ++c)
        data[static_cast<size_t>(y) * stride + x * 4 + c] =
            static_cast<unsigned char>(std::lround(std::clamp(a[i + c], 0.0f, c == 3 ? 255.0f : alpha)));
    }
  cairo_surface_mark_dirty(surface_);
}

void Image::writePng(const std::filesystem::path& file) const {
  flushed();
  std::filesystem::create_directories(file.parent_path());
  if (cairo_surface_write_to_png(surface_, file.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write picture " + file.string());
}

Context::Context(Image& image) : cr_(cairo_create(image.surface())), image_(image) {
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Context::~Context() {
  cairo_destroy(cr_);
  cairo_surface_flush(image_.surface());
}

}  // namespace art
