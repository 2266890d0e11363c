/*
 * Reads one table's colours and the felt and wood tuning from JSON, and paints with them. Felt
 * comes out as a whole image computed pixel by pixel, while wood is sampled one point at a time by
 * the caller. Both layer seeded noise over a base colour, and the small numbers added to the seed
 * give each layer its own pattern.
 */
#include "table_art.h"

#include <algorithm>
#include <cmath>

#include "artkit/noise.h"

namespace table_art {

using art::Rgba;

TableLook lookFrom(const nlohmann::json& e) {
  TableLook t;
  t.cloth = art::colourAt(e, "cloth");
  t.clothShadow = art::colourAt(e, "clothShadow");
  t.woodBase = art::colourAt(e, "woodBase");
  t.woodDark = art::colourAt(e, "woodDark");
  t.woodLight = art::colourAt(e, "woodLight");
  t.seed = e.at("seed").get<uint32_t>();
  return t;
}

FeltTuning feltFrom(const nlohmann::json& doc) {
  const auto& f = doc.at("felt");
  return {f.at("centreLight").get<double>(), f.at("edgeDark").get<double>(), f.at("grain").get<double>(),
          f.at("mottle").get<double>()};
}

WoodTuning woodFrom(const nlohmann::json& doc) {
  const auto& w = doc.at("wood");
  return {w.at("grainPeriodPx").get<double>(), w.at("grainWarp").get<double>(), w.at("contrast").get<double>()};
}

art::Image feltTexture(int w, int h, const std::function<bool(int, int)>& wanted, const TableLook& look, const FeltTuning& felt, double cx, double cy, double rx,
                       double ry) {
  art::Image img(w, h);
  img.fill([&](int x, int y) {
    if (!wanted(x, y)) return Rgba{0, 0, 0, 0};
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    // r2 is 0 at the centre of the spot and 1 on the ellipse, so neither radius may be 0. With the
    // default tuning the light is 1.15 at the centre and about 0.91 on the ellipse.
    const double r2 = dx * dx + dy * dy;
    // Bright pool of light in the middle fading to the cushions.
    const double light = 1.0 + felt.centreLight * std::exp(-r2 * 1.6) - felt.edgeDark * std::min(1.0, r2 * r2 * 0.6);
    const double mottle = (art::fbm(x / 90.0, y / 90.0, look.seed, 4) - 0.5) * 2 * felt.mottle;
    // The nap runs along the table: short streaks along x.
    const double nap = (art::valueNoise(x / 7.0, y / 1.3, look.seed + 7) - 0.5) * felt.grain;
    const double grain = (art::hash01(x, y, look.seed + 3) - 0.5) * felt.grain;
    const double k = light * (1.0 + mottle + nap + grain);
    // Below 1 the colour slides towards clothShadow; the clamp keeps pow from returning NaN for a
    // negative k.
    Rgba c = k >= 1.0 ? art::shade(look.cloth, k) : art::mix(look.clothShadow, look.cloth, std::pow(std::max(0.0, k), 1.6));
    c.a = 1;
    return c;
  });
  return img;
}

Rgba woodAt(double along, double across, const TableLook& look, const WoodTuning& wood, uint32_t seed) {
  // Growth rings seen from the side: stripes along the board, bent by low-frequency noise.
  const double warp = art::fbm(along / 260.0, across / 38.0, seed, 4) * wood.grainWarp;
  const double rings = std::sin((across + warp) * 2 * M_PI / wood.grainPeriodPx);
  // Cubing keeps the dark bands narrow: halfway up the wave 0.5 becomes 0.125.
  const double late = std::pow(0.5 + 0.5 * rings, 3.0);
  // Fine pores: thin streaks much longer than wide.
  const double pores = art::valueNoise(along / 24.0, across * 1.7, seed + 5);
  const double figure = art::fbm(along / 90.0, across / 9.0, seed + 9, 3);
  Rgba c = art::mix(look.woodBase, look.woodLight, 0.15 + 0.5 * figure);
  c = art::mix(c, look.woodDark, wood.contrast * late);
  c = art::shade(c, 0.93 + 0.12 * pores);
  c.a = 1;
  return c;
}

}  // namespace table_art
