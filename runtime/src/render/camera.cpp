#include "runtime/render/camera.h"

#include <algorithm>

#include "render/registry.h"
#include "runtime/game_object.h"
#include "runtime/render/screen.h"

namespace rt {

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
