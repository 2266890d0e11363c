#include "render/window.h"

#include "runtime/engine.h"
#include "runtime/log.h"

namespace rt::render {

namespace {
EventSink gSink;
SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
std::uint64_t gPumpedFrame = ~0ull;
}  // namespace

void setEventSink(EventSink sink) { gSink = std::move(sink); }

void setWindow(SDL_Window* window, SDL_Renderer* renderer) {
  gWindow = window;
  gRenderer = renderer;
  gPumpedFrame = ~0ull;
}

void pumpEvents() {
  if (!gWindow) return;
  std::uint64_t frame = Engine::exists() ? Engine::current().time().frameCount : 0;
  if (frame == gPumpedFrame) return;
  gPumpedFrame = frame;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (Engine::exists()) Engine::current().requestQuit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && Engine::exists()) Engine::current().requestQuit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        if (Engine::exists()) Engine::current().setApplicationPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        if (Engine::exists()) Engine::current().setApplicationPaused(false);
        break;
      default:
        break;
    }
    if (gSink) gSink(e);
  }
}

WindowInfo windowInfo() {
  WindowInfo info;
  if (!gWindow) return info;
  info.open = true;
  SDL_GetWindowSize(gWindow, &info.width, &info.height);
  if (gRenderer) SDL_GetRendererOutputSize(gRenderer, &info.pixelWidth, &info.pixelHeight);
  if (info.pixelWidth <= 0) {
    info.pixelWidth = info.width;
    info.pixelHeight = info.height;
  }
  info.pixelScale = info.width > 0 ? static_cast<float>(info.pixelWidth) / static_cast<float>(info.width) : 1.0f;
  return info;
}

}  // namespace rt::render
