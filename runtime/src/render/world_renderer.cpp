#include "runtime/render/world_renderer.h"

#include <algorithm>

#include "render/fonts.h"
#include "render/registry.h"
#include "runtime/transform.h"

namespace rt {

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

}  // namespace rt
