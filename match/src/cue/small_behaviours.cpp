#include "match/small_behaviours.h"

#include "runtime/game_object.h"
#include "runtime/render/camera.h"
#include "runtime/render/sprite_renderer.h"

void lockHandRotation::update() { transform().setRotation(rt::Quat::identity()); }

void CueHideSetColor::start() {
  auto* picture = gameObject().getComponent<rt::SpriteRenderer>();
  rt::Camera* camera = rt::Camera::main();
  if (!picture || !camera) return;
  rt::Color c = camera->backgroundColor;
  c.a = 1;
  picture->setColor(c);
}
