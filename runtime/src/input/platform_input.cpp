#include "input/platform_input.h"

#include <SDL.h>

#include <cstdint>
#include <set>

#include "render/window.h"
#include "runtime/input/input_module.h"

namespace rt::input_detail {

namespace {

InputModule* g_connected = nullptr;
// pointers held down, so they can be cancelled when the window loses them
std::set<std::int64_t> g_down;

Key keyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_SPACE: return Key::Space;
    default: return Key::Unknown;
  }
}

// Window points (top-left origin) to screen pixels (bottom-left origin).
Vec2 fromWindow(int x, int y) {
  render::WindowInfo w = render::windowInfo();
  float s = w.pixelScale > 0 ? w.pixelScale : 1.0f;
  return {static_cast<float>(x) * s, static_cast<float>(w.pixelHeight) - static_cast<float>(y) * s};
}

// Normalised touch coordinates to screen pixels.
Vec2 fromTouch(float x, float y) {
  render::WindowInfo w = render::windowInfo();
  return {x * static_cast<float>(w.pixelWidth), (1.0f - y) * static_cast<float>(w.pixelHeight)};
}

std::int64_t fingerPointer(SDL_TouchID touch, SDL_FingerID finger) {
  // never negative, so never the mouse's id
  auto mixed = static_cast<std::uint64_t>(finger) ^ (static_cast<std::uint64_t>(touch) << 32);
  return static_cast<std::int64_t>(mixed & 0x7fffffffffffffffull);
}

void cancelAll(InputModule& m) {
  for (std::int64_t p : g_down) {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerCancel;
    e.pointer = p;
    m.push(e);
  }
  g_down.clear();
}

void translate(InputModule& m, const SDL_Event& ev) {
  using K = InputEvent::Kind;
  InputEvent e;
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return;  // a finger, seen as a finger
      e.kind = K::MouseMove;
      e.position = fromWindow(ev.motion.x, ev.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) return;
      bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      e.position = fromWindow(ev.button.x, ev.button.y);
      if (ev.button.button == SDL_BUTTON_LEFT) {
        e.kind = down ? K::PointerDown : K::PointerUp;
        e.pointer = InputEvent::kMousePointer;
        if (down) g_down.insert(e.pointer); else g_down.erase(e.pointer);
      } else if (ev.button.button == SDL_BUTTON_RIGHT || ev.button.button == SDL_BUTTON_MIDDLE) {
        e.kind = down ? K::MouseButtonDown : K::MouseButtonUp;
        e.button = ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      } else {
        return;
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
      float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      e.kind = K::Wheel;
      e.position = {static_cast<float>(ev.wheel.x) * flip, static_cast<float>(ev.wheel.y) * flip};
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse, seen as the mouse
      e.kind = ev.type == SDL_FINGERDOWN ? K::PointerDown : ev.type == SDL_FINGERUP ? K::PointerUp : K::PointerMove;
      e.pointer = fingerPointer(ev.tfinger.touchId, ev.tfinger.fingerId);
      e.position = fromTouch(ev.tfinger.x, ev.tfinger.y);
      if (ev.type == SDL_FINGERDOWN) g_down.insert(e.pointer);
      if (ev.type == SDL_FINGERUP) g_down.erase(e.pointer);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.key = keyOf(ev.key.keysym.sym);
      if (e.key == Key::Unknown) return;
      e.kind = ev.type == SDL_KEYUP ? K::KeyUp : ev.key.repeat ? K::KeyRepeat : K::KeyDown;
      break;
    case SDL_TEXTINPUT:
      e.kind = K::Text;
      e.text = ev.text.text;
      break;
    case SDL_TEXTEDITING:
      e.kind = K::Composition;
      e.text = ev.edit.text;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      cancelAll(m);
      return;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancelAll(m);
      return;
    default:
      return;
  }
  m.push(std::move(e));
}

}  // namespace

void connectPlatform(InputModule& module) {
  g_connected = &module;
  g_down.clear();
  render::setEventSink([&module](const SDL_Event& e) { translate(module, e); });
  module.setTextInputHandler([](bool active) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (active) SDL_StartTextInput(); else SDL_StopTextInput();
  });
  module.setTextInputAreaHandler([](Vec2 at, Vec2 size) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    render::WindowInfo w = render::windowInfo();
    if (!w.open) return;
    float s = w.pixelScale > 0 ? w.pixelScale : 1.0f;
    SDL_Rect r{static_cast<int>(at.x / s), static_cast<int>((static_cast<float>(w.pixelHeight) - at.y - size.y) / s),
               static_cast<int>(size.x / s), static_cast<int>(size.y / s)};
    SDL_SetTextInputRect(&r);
  });
  // desktops start with text entry on; it stays off until a field wants it
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

void disconnectPlatform(InputModule& module) {
  if (g_connected != &module) return;
  g_connected = nullptr;
  render::setEventSink({});
}

void pumpPlatform() { render::pumpEvents(); }

}  // namespace rt::input_detail
