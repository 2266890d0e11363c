#pragma once
// An RGBA picture backed by a cairo image surface, so the same pixels can be
// drawn with cairo paths and written or read pixel by pixel.

#include <cairo.h>

#include <filesystem>
#include <functional>

#include "artkit/colour.h"

namespace art {

class Image {
 public:
  Image(int width, int height);
  /// Loads a PNG; throws std::runtime_error naming the file when it cannot be read.
  static Image load(const std::filesystem::path& file);
  ~Image();
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  /// The cairo surface; marks it changed, since pixel writes bypass cairo.
  cairo_surface_t* surface() const {
    cairo_surface_mark_dirty(surface_);
    return surface_;
  }

  /// Straight-alpha pixel read; coordinates outside give transparent black.
  Rgba pixel(int x, int y) const;
  /// Straight-alpha pixel write (premultiplied on store).
  void setPixel(int x, int y, const Rgba& c);
  /// Bilinear read at a continuous position (pixel centres at +0.5), premultiplied maths.
  Rgba sample(double x, double y) const;

  /// Calls f(x, y) for every pixel and stores what it returns.
  void fill(const std::function<Rgba(int, int)>& f);

  /// Blurs all channels with a Gaussian of the given sigma (three box passes).
  void blur(double sigma);

  /// Writes the picture as PNG; throws std::runtime_error on failure.
  void writePng(const std::filesystem::path& file) const;

 private:
  void flushed() const;
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

/// Owns a cairo context drawing into an Image.
class Context {
 public:
  explicit Context(Image& image);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  operator cairo_t*() const { return cr_; }

 private:
  cairo_t* cr_;
  Image& image_;
};

}  // namespace art
