#pragma once
// Shared pieces of the table picture generator: the look of one table and
// the felt and wood textures it is painted with.

#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

#include "artkit/colour.h"
#include "artkit/image.h"

namespace table_art {

struct TableLook {
  art::Rgba cloth, clothShadow, woodBase, woodDark, woodLight;
  uint32_t seed = 1;
};

struct FeltTuning {
  double centreLight = 0.15, edgeDark = 0.2, grain = 0.03, mottle = 0.04;
};

struct WoodTuning {
  double grainPeriodPx = 9, grainWarp = 20, contrast = 0.5;
};

TableLook lookFrom(const nlohmann::json& entry);
FeltTuning feltFrom(const nlohmann::json& doc);
WoodTuning woodFrom(const nlohmann::json& doc);

/// Felt for a w x h picture, lit from an elliptical spot centred on (cx, cy) with radii (rx, ry);
/// only pixels for which `wanted(x, y)` holds are computed, the rest stay transparent.
art::Image feltTexture(int w, int h, const std::function<bool(int, int)>& wanted, const TableLook& look, const FeltTuning& felt, double cx, double cy, double rx,
                       double ry);

/// Wood colour at a point given along and across the grain, in pixels.
art::Rgba woodAt(double along, double across, const TableLook& look, const WoodTuning& wood, uint32_t seed);

}  // namespace table_art
