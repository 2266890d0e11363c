// Registration of the drawing components with the renderer's lists, and the
// camera's conversions.
#include <algorithm>

#include "render/registry.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/render/camera.h"
#include "runtime/render/graphic.h"
#include "runtime/render/renderer.h"
#include "runtime/render/screen.h"
#include "runtime/render/world_renderer.h"
#include "render/fonts.h"

namespace rt {

// ---- WorldRenderer ----

void WorldRenderer::onEnable() {
  enableSerial_ = render::nextSerial();
  render::worldRenderers().push_back(this);
}

void WorldRenderer::onDisable() {
  auto& v = render::worldRenderers();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

int WorldRenderer::sortingLayerIndex() const {
  const RenderSettings& s = render::activeSettings();
  int i = s.sortingLayerIndex(sortingLayerName);
  return i >= 0 ? i : std::max(0, s.sortingLayerIndex("Default"));
}

float WorldRenderer::sortDepth() const { return transform().position().z; }

// ---- Graphic ----

void Graphic::onEnable() { ++render::enabledGraphics(); }
void Graphic::onDisable() { --render::enabledGraphics(); }

const ScreenRectSource* Graphic::rectSource() const {
  for (const auto& c : gameObject().components()) {
    if (auto* s = dynamic_cast<const ScreenRectSource*>(c.get())) return s;
  }
  return nullptr;
}

ScreenRect Graphic::screenRect() const {
  const ScreenRectSource* s = rectSource();
  return s ? s->screenRect() : rect;
}

// ---- Camera ----

void Camera::onEnable() { render::cameras().push_back(this); }

void Camera::onDisable() {
  auto& v = render::cameras();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : render::cameras()) {
    if (!c->gameObject().destroyed()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : render::cameras()) {
    if (c->gameObject().destroyed()) continue;
    if (c->gameObject().compareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const { return Screen::aspect(); }

float Camera::unitsPerPixel() const {
  return 2.0f * orthographicSize / static_cast<float>(std::max(1, pixelHeight()));
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  const Transform& t = transform();
  Vec3 l = t.rotation().inverse() * (world - t.position());
  float k = 1.0f / unitsPerPixel();
  return {pixelWidth() * 0.5f + l.x * k, pixelHeight() * 0.5f + l.y * k, l.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
  const Transform& t = transform();
  float u = unitsPerPixel();
  Vec3 l{(screen.x - pixelWidth() * 0.5f) * u, (screen.y - pixelHeight() * 0.5f) * u, screen.z};
  return t.position() + t.rotation() * l;
}

Ray Camera::screenPointToRay(Vec3 screen) const {
  Vec3 origin = screenToWorldPoint({screen.x, screen.y, 0});
  return Ray(origin, transform().forward());
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  Vec3 s = worldToScreenPoint(world);
  return {s.x / static_cast<float>(std::max(1, pixelWidth())), s.y / static_cast<float>(std::max(1, pixelHeight())), s.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
  return screenToWorldPoint({v.x * pixelWidth(), v.y * pixelHeight(), v.z});
}

}  // namespace rt
