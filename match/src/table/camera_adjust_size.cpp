#include "match/camera_adjust_size.h"

#include "runtime/game_object.h"
#include "runtime/render/camera.h"

float CameraAdjustSize::_GetPlusMoreAspect(float aspect) {
  float rest = aspect - 2;
  float weight = 0.18f;
  float sum = 0;
  while (rest > 0) {
    sum += rest > 0.1f ? weight : weight * rest;
    rest -= 0.1f;
    weight += 0.11f;
  }
  return sum;
}

float CameraAdjustSize::OrthographicSizeFor(float aspect) {
  float extra = 0;
  if (aspect >= 2) extra = 0.5f + _GetPlusMoreAspect(aspect);
  return defaultWeidth / aspect + extra;
}

void CameraAdjustSize::start() {
  auto* camera = gameObject().getComponent<rt::Camera>();
  if (!camera) return;
  float size = OrthographicSizeFor(camera->aspect());
  camera->orthographicSize = size;
  rt::Vec3 p = transform().position();
  transform().setPosition({p.x, (defaultHeight - size) * adaptPosition, p.z});
}
