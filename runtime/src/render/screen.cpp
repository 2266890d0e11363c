#include "runtime/render/screen.h"

#include <SDL.h>

namespace rt {

namespace {
int gWidth = 1920;
int gHeight = 1080;
bool gAwake = false;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }

void Screen::setSize(int width, int height) {
  if (width > 0 && height > 0) {
    gWidth = width;
    gHeight = height;
  }
}

void Screen::setKeepAwake(bool awake) {
  gAwake = awake;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (awake) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
}

bool Screen::keepAwake() { return gAwake; }

}  // namespace rt
