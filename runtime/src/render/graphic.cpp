/*
 * Counts graphics as they are enabled and disabled, and takes a graphic's screen rectangle from
 * the first component that supplies one, falling back to its own rect.
 */
#include "runtime/render/graphic.h"

#include "render/registry.h"
#include "runtime/game_object.h"

namespace rt {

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

}  // namespace rt
