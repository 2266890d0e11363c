#include "runtime/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "runtime/game_object.h"
#include "runtime/render/camera.h"
#include "runtime/render/screen.h"

namespace rt {

namespace {

std::vector<Canvas*> g_canvases;

}  // namespace

bool Canvas::isRootCanvas() const {
  GameObject* p = gameObject().parentObject();
  return !p || !p->getComponent<RectTransform>();
}

const Canvas& Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (GameObject* o = gameObject().parentObject(); o && o->getComponent<RectTransform>(); o = o->parentObject()) {
    if (Canvas* c = o->getComponent<Canvas>()) root = c;
  }
  return *root;
}

float Canvas::scale() const {
  if (!isRootCanvas()) return rootCanvas().scale();
  if (scaleMode == ScaleMode::ConstantPixelSize || renderMode == RenderMode::WorldSpace) {
    return scaleFactor > 0 ? scaleFactor : 1.0f;
  }
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
  float rw = w / referenceResolution.x, rh = h / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(rw, rh);
    case ScreenMatchMode::Shrink: return std::max(rw, rh);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      float m = mathf::clamp01(matchWidthOrHeight);
      return std::exp2(mathf::lerpUnclamped(std::log2(rw), std::log2(rh), m));
    }
  }
}

Vec2 Canvas::size() const {
  const RectTransform* rt = gameObject().getComponent<RectTransform>();
  if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return rt ? rt->size() : Vec2{};
  float s = scale();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

Affine2 Canvas::rootToScreen() const {
  const RectTransform* rt = gameObject().getComponent<RectTransform>();
  Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  if (renderMode == RenderMode::WorldSpace) {
    // orthographic views map the canvas plane to the screen by an affine map
    Camera* cam = Camera::main();
    const Transform& t = transform();
    if (!cam) return {t.position().xy(), {0, 0}, {0, 0}};
    Vec2 o = cam->worldToScreenPoint(t.transformPoint({0, 0, 0})).xy();
    Vec2 x = cam->worldToScreenPoint(t.transformPoint({1, 0, 0})).xy();
    Vec2 y = cam->worldToScreenPoint(t.transformPoint({0, 1, 0})).xy();
    return {o, x - o, y - o};
  }
  float s = scale();
  Vec2 origin{pivot.x * static_cast<float>(Screen::width()), pivot.y * static_cast<float>(Screen::height())};
  return {origin, {s, 0}, {0, s}};
}

int Canvas::screenSortingOrder() const {
  if (isRootCanvas() || overrideSorting) return sortingOrder;
  for (GameObject* o = gameObject().parentObject(); o; o = o->parentObject()) {
    if (Canvas* c = o->getComponent<Canvas>()) return c->screenSortingOrder();
  }
  return sortingOrder;
}

const std::vector<Canvas*>& Canvas::enabledCanvases() { return g_canvases; }

void Canvas::onEnable() { g_canvases.push_back(this); }

void Canvas::onDisable() { g_canvases.erase(std::remove(g_canvases.begin(), g_canvases.end(), this), g_canvases.end()); }

}  // namespace rt
