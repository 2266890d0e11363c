#pragma once
// The window's event pump, for the input module. The window renderer pumps
// SDL's events once per frame (or the input module does, by calling
// pumpEvents first); every event goes to the sink. Closing the window asks
// the engine to quit; going to the background and back pauses and resumes.

#include <SDL.h>

#include <functional>

namespace rt::render {

using EventSink = std::function<void(const SDL_Event&)>;

/// Every SDL event from now on also goes here. One sink; a new one replaces the old, empty removes it.
void setEventSink(EventSink sink);
/// Polls the events of this frame; later calls in the same frame do nothing.
void pumpEvents();

struct WindowInfo {
  bool open = false;
  /// The window in screen points (mouse and touch events use these).
  int width = 0, height = 0;
  /// The drawing surface in pixels (cameras and the interface use these).
  int pixelWidth = 0, pixelHeight = 0;
  /// Pixels per point (above 1 on high-density screens).
  float pixelScale = 1;
};
WindowInfo windowInfo();

/// Set by the window renderer.
void setWindow(SDL_Window* window, SDL_Renderer* renderer);

}  // namespace rt::render
