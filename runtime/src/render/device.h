#pragma once
// What a frame is drawn on: an SDL renderer over a window (accelerated with
// vsync, software when there is no acceleration) or over a surface in memory.

#include <SDL.h>

#include <memory>
#include <string>

#include "runtime/render/renderer.h"

namespace rt::render {

/// Grows whenever a device goes; textures made before belong to a renderer that is gone.
unsigned long long deviceGeneration();

class Device {
 public:
  /// A software renderer on an ARGB8888 surface; needs no video driver.
  static std::unique_ptr<Device> headless(int width, int height, std::string& error);
  static std::unique_ptr<Device> window(const std::string& title, int width, int height, std::string& error);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  SDL_Renderer* sdl() const { return renderer_; }
  SDL_Window* sdlWindow() const { return window_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool software() const { return software_; }
  bool headless() const { return window_ == nullptr; }
  /// The frame's pixels in memory (headless only; null in a window).
  SDL_Surface* target() const { return target_; }
  const std::string& name() const { return name_; }

  /// Reads the drawing size again (the window may have been resized).
  void refreshSize();
  /// Shows the frame (window) or keeps it for reading (headless).
  void present();
  /// The frame last drawn.
  PixelImage readPixels() const;

 private:
  Device() = default;
  SDL_Window* window_ = nullptr;
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool software_ = true;
  std::string name_;
  int width_ = 0, height_ = 0;
  // the window keeps a copy of each frame before presenting it, for reading back
  PixelImage lastWindowFrame_;
  bool keepWindowFrame_ = false;

 public:
  /// Window only: keep a copy of each frame so readPixels works (costs a read-back).
  void keepFrames(bool keep) { keepWindowFrame_ = keep; }
};

}  // namespace rt::render
