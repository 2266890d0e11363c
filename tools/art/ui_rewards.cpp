// The reward pictures: chests closed and open, piles of coins for the coin
// packs, the burst of light behind a prize and the red attention dot.

#include <cmath>
#include <string>

#include "artkit/draw.h"
#include "ui_art.h"

namespace ui_art {

namespace {

using art::Rgba;
using nlohmann::json;

// A wooden chest banded in the chest's colour, seen a little from above.
// Open, its lid stands up behind and light and coins spill out of it.
art::Image chestPicture(const json& c, const Rgba& band, bool open) {
  // Missing keys throw here. An open chest also needs a "coin" entry in c, which drawRewards adds.
  const int w = c.at("pictureWidth").get<int>(), h = c.at("pictureHeight").get<int>();
  const Rgba wood = art::colourAt(c, "wood"), metal = art::colourAt(c, "metal");
  art::Image img(w, h);
  // The box takes the middle 68% of the width and runs from 50% to 90% of the height. The space
  // above it is for the lid, the light and the coins.
  const double bx = w * 0.16, bw = w * 0.68, by = h * 0.5, bh = h * 0.4;
  auto body = [&](cairo_t* cr) { art::roundedRect(cr, bx, by, bw, bh, w * 0.03); };
  // Only the box casts the shadow, whether the lid is open or closed. It goes down first so that
  // everything else covers it.
  art::dropShadow(img, body, {0, 0, 0, 0.5}, w * 0.02, 0, h * 0.03);
  art::Context cr(img);
  if (open) {
    // the light from inside
    cairo_rectangle(cr, 0, 0, w, h);
    // Centred on the box's top edge with a radius of by, so it fades out exactly at the top of the
    // picture. The box is painted later and hides the part in front of it.
    art::fillWith(cr, art::radialGradient(w / 2.0, by, 0, by,
                                          {{0, {1, 0.95, 0.7, 0.95}}, {0.35, {1, 0.85, 0.35, 0.45}}, {1, {1, 0.8, 0.3, 0}}}));
    // the lid, stood up behind the box
    art::roundedRect(cr, bx + bw * 0.03, by - h * 0.36, bw * 0.94, h * 0.3, w * 0.05);
    art::fillWith(cr, art::verticalGradient(by - h * 0.36, by - h * 0.06, {{0, art::lighten(wood, 0.1)}, {1, art::shade(wood, 0.6)}}), true);
    cairo_set_line_width(cr, w * 0.012);
    art::setColour(cr, art::shade(wood, 0.4));
    cairo_stroke(cr);
    // The same two positions are used for the bands on the box front, so the bands line up across
    // lid and box.
    for (double x : {0.22, 0.78}) {
      cairo_rectangle(cr, bx + bw * x - w * 0.035, by - h * 0.36, w * 0.07, h * 0.3);
      art::fillWith(cr, art::verticalGradient(by - h * 0.36, by, {{0, art::lighten(band, 0.3)}, {1, art::shade(band, 0.7)}}));
    }
    // coins and a glint in the opening
    const art::Image coin = drawCoin(c.at("coin"));
    // Each entry holds the centre as fractions of width and height, then the diameter as a
    // fraction of the width. With w = 200 the middle coin is 0.16 * 200 = 32 pixels wide. Dividing
    // by the coin picture's own size makes that independent of how large drawCoin paints it.
    for (auto [x, y, s] : {std::tuple{0.36, 0.47, 0.14}, {0.52, 0.43, 0.16}, {0.66, 0.48, 0.13}}) {
      cairo_save(cr);
      cairo_translate(cr, w * x - w * s / 2, h * y - w * s / 2);
      cairo_scale(cr, w * s / coin.width(), w * s / coin.height());
      cairo_set_source_surface(cr, coin.surface(), 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  } else {
    // the closed lid: a rounded top over the box
    cairo_new_path(cr);
    // The lid's foot sits 0.02 * h below the box's top edge, so no gap can show once the box
    // covers it. The curve peaks at by - 0.22 * h, not at the control points' 0.3 * h.
    cairo_move_to(cr, bx, by + h * 0.02);
    cairo_curve_to(cr, bx, by - h * 0.3, bx + bw, by - h * 0.3, bx + bw, by + h * 0.02);
    cairo_close_path(cr);
    art::fillWith(cr, art::verticalGradient(by - h * 0.25, by, {{0, art::lighten(wood, 0.25)}, {1, art::shade(wood, 0.8)}}), true);
    cairo_set_line_width(cr, w * 0.012);
    art::setColour(cr, art::shade(wood, 0.4));
    cairo_stroke(cr);
  }
  // Painted after the lid and coins, so the front hides whatever hangs below its top edge.
  body(cr);
  art::fillWith(cr, art::verticalGradient(by, by + bh, {{0, art::lighten(wood, 0.15)}, {1, art::shade(wood, 0.55)}}), true);
  cairo_set_line_width(cr, w * 0.012);
  art::setColour(cr, art::shade(wood, 0.4));
  cairo_stroke(cr);
  // planks
  for (double y : {0.33, 0.66}) {
    cairo_move_to(cr, bx + w * 0.01, by + bh * y);
    cairo_line_to(cr, bx + bw - w * 0.01, by + bh * y);
  }
  // Both plank seams are in the path by now and are stroked together.
  cairo_set_line_width(cr, w * 0.006);
  art::setColour(cr, art::withAlpha(art::shade(wood, 0.35), 0.7));
  cairo_stroke(cr);
  // bands in the chest's colour, and the lock
  for (double x : {0.22, 0.78}) {
    cairo_rectangle(cr, bx + bw * x - w * 0.035, by, w * 0.07, bh);
    art::fillWith(cr, art::verticalGradient(by, by + bh, {{0, art::lighten(band, 0.35)}, {1, art::shade(band, 0.65)}}));
  }
  // This strip runs from 0.012 * h above the box's edge to 0.038 * h below it and covers the joint
  // with the lid.
  cairo_rectangle(cr, bx, by - h * 0.012, bw, h * 0.05);
  art::fillWith(cr, art::verticalGradient(by, by + h * 0.05, {{0, art::lighten(band, 0.4)}, {1, art::shade(band, 0.7)}}));
  // The lock comes last because it straddles the joint and has to lie over the strip.
  art::roundedRect(cr, w * 0.45, by - h * 0.03, w * 0.1, h * 0.15, w * 0.02);
  art::fillWith(cr, art::verticalGradient(by - h * 0.03, by + h * 0.12, {{0, art::lighten(metal, 0.3)}, {1, art::shade(metal, 0.6)}}), true);
  cairo_set_line_width(cr, w * 0.006);
  art::setColour(cr, art::shade(metal, 0.4));
  cairo_stroke(cr);
  cairo_arc(cr, w * 0.5, by + h * 0.05, w * 0.014, 0, 2 * M_PI);
  art::setColour(cr, {0.1, 0.07, 0.03, 0.9});
  cairo_fill(cr);
  return img;
}

// One stack of coins seen from the side: rims stacked up, the top face squashed.
void coinStack(cairo_t* cr, const art::Image& face, double cx, double baseY, double r, int coins, const json& c) {
  const Rgba light = art::colourAt(c, "light"), mid = art::colourAt(c, "mid"), dark = art::colourAt(c, "dark");
  // Both values follow from r: at r = 100 a coin is an ellipse 36 high from centre to edge, and
  // each coin raises the stack by 22.
  const double squash = 0.36, step = r * 0.22;
  // Built from the bottom up, so each rim paints over the one beneath it.
  for (int i = 0; i < coins; ++i) {
    const double y = baseY - i * step;
    cairo_save(cr);
    cairo_translate(cr, cx, y);
    cairo_scale(cr, r, r * squash);
    // With y pointing down, 0 to M_PI is the front half of the ellipse, traced right to left. The
    // path then climbs one step and follows the same curve back, which leaves a band the height of
    // one coin.
    cairo_arc(cr, 0, 0, 1, 0, M_PI);
    // The squash is undone before the stroke, otherwise the rim line would be thinner at the front
    // than at the sides.
    cairo_restore(cr);
    cairo_line_to(cr, cx - r, y - step);
    cairo_save(cr);
    cairo_translate(cr, cx, y - step);
    cairo_scale(cr, r, r * squash);
    cairo_arc_negative(cr, 0, 0, 1, M_PI, 0);
    cairo_restore(cr);
    cairo_close_path(cr);
    cairo_pattern_t* rim = cairo_pattern_create_linear(cx - r, 0, cx + r, 0);
    cairo_pattern_add_color_stop_rgba(rim, 0, dark.r, dark.g, dark.b, 1);
    cairo_pattern_add_color_stop_rgba(rim, 0.35, light.r, light.g, light.b, 1);
    cairo_pattern_add_color_stop_rgba(rim, 1, dark.r, dark.g, dark.b, 1);
    art::fillWith(cr, rim, true);
    cairo_set_line_width(cr, r * 0.04);
    art::setColour(cr, art::shade(dark, 0.7));
    cairo_stroke(cr);
  }
  // The height where the last rim ended: three coins at r = 100 put it 66 above baseY. The face is
  // centred there and squashed like the rims so that its edge meets them.
  const double top = baseY - coins * step;
  cairo_save(cr);
  cairo_translate(cr, cx - r, top - r * squash);
  cairo_scale(cr, 2 * r / face.width(), 2 * r * squash / face.height());
  cairo_set_source_surface(cr, face.surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  (void)mid;
}

// Coin pack n (1-5): from a few coins to a heap, each pack plainly more than the one before.
art::Image coinPack(const json& d, int n) {
  // Works for n from 1 to 5; the checked lookup in the table throws for other values.
  const json& p = d.at("coinPacks");
  const int s = p.at("size").get<int>();
  art::Image img(s, s);
  const art::Image face = drawCoin(d.at("coin"));
  art::Context cr(img);
  // a warm glow that grows with the pack
  cairo_rectangle(cr, 0, 0, s, s);
  // The radius grows from 0.30 of the size for pack 1 to 0.50 for pack 5.
  art::fillWith(cr, art::radialGradient(s / 2.0, s * 0.6, 0, s * (0.25 + 0.05 * n),
                                        {{0, {1, 0.85, 0.35, 0.55}}, {1, {1, 0.8, 0.3, 0}}}));
  // Position and radius are fractions of the picture size.
  struct Stack {
    double x, r;
    int coins;
  };
  // The coins add up to 3, 10, 17, 31 and 51. Keep the totals rising when changing a stack.
  static const std::vector<std::vector<Stack>> packs = {
      {{0.5, 0.2, 3}},
      {{0.38, 0.18, 4}, {0.62, 0.18, 6}},
      {{0.3, 0.16, 4}, {0.5, 0.17, 8}, {0.7, 0.16, 5}},
      {{0.24, 0.15, 5}, {0.42, 0.16, 9}, {0.6, 0.16, 11}, {0.77, 0.14, 6}},
      {{0.2, 0.14, 7}, {0.36, 0.15, 11}, {0.52, 0.16, 14}, {0.68, 0.15, 12}, {0.82, 0.13, 7}},
  };
  const auto& stacks = packs.at(static_cast<std::size_t>(n - 1));
  // drawn back to front: the taller middle stacks first, then the sides over them
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < stacks.size(); ++i) {
      // The first and last stacks count as sides, so packs 1 and 2 have no middle and are drawn
      // wholly in the second pass. Sides stand lower, at 0.84 against 0.78, and so look nearer.
      bool middle = i > 0 && i + 1 < stacks.size();
      if ((pass == 0) != middle) continue;
      const Stack& st = stacks[i];
      coinStack(cr, face, s * st.x, s * (middle ? 0.78 : 0.84), s * st.r, st.coins, d.at("coin"));
    }
  }
  return img;
}

// Soft rays of light behind a prize.
art::Image glowBurst(int s) {
  art::Image img(s, s);
  art::Context cr(img);
  const double c = s / 2.0;
  // Sixteen rays 22.5 degrees apart, each 0.18 radians or about 10 degrees wide. They are filled
  // as one path, so the light does not build up where they meet in the centre.
  for (int i = 0; i < 16; ++i) {
    const double a = i * M_PI / 8;
    cairo_move_to(cr, c, c);
    cairo_arc(cr, c, c, c, a - 0.09, a + 0.09);
    cairo_close_path(cr);
  }
  art::fillWith(cr, art::radialGradient(c, c, 0, c, {{0, {1, 0.95, 0.6, 0.8}}, {0.6, {1, 0.85, 0.35, 0.3}}, {1, {1, 0.8, 0.3, 0}}}));
  cairo_arc(cr, c, c, c * 0.5, 0, 2 * M_PI);
  art::fillWith(cr, art::radialGradient(c, c, 0, c * 0.5, {{0, {1, 1, 0.85, 0.9}}, {1, {1, 0.9, 0.5, 0}}}));
  return img;
}

// At 48 pixels the disc has a radius of 18.72 and the white ring adds 2.16 outside it. About 3
// pixels remain for the shadow.
art::Image redDot(int s) {
  art::Image img(s, s);
  const double c = s / 2.0;
  art::dropShadow(img, [&](cairo_t* cr) { cairo_arc(cr, c, c, c * 0.78, 0, 2 * M_PI); }, {0, 0, 0, 0.5}, 1.5, 0, 1.5);
  art::Context cr(img);
  cairo_arc(cr, c, c, c * 0.78, 0, 2 * M_PI);
  art::fillWith(cr, art::radialGradient(c - s * 0.1, c - s * 0.12, 0, c, {{0, art::hex("#ff8a8a")}, {1, art::hex("#d01a2e")}}), true);
  cairo_set_line_width(cr, s * 0.09);
  art::setColour(cr, {1, 1, 1, 1});
  cairo_stroke(cr);
  return img;
}

}  // namespace

// The kind names serve both as colour keys in the chests entry and as parts of the file names, so
// renaming one changes both.
void drawRewards(art::Job& job, const json& ui) {
  const json& chests = ui.at("chests");
  for (const char* kind : {"rare", "epic", "legendary"}) {
    // A copy is made because the coin entry lives beside the chests in ui, and chestPicture takes
    // a single object.
    json c = chests;
    c["coin"] = ui.at("coin");
    const Rgba band = art::colourAt(chests, kind);
    job.save(chestPicture(c, band, false), std::string("textures/chest_") + kind + "_closed.png");
    job.save(chestPicture(c, band, true), std::string("textures/chest_") + kind + "_open.png");
  }
  for (int n = 1; n <= 5; ++n) job.save(coinPack(ui, n), "textures/coin_pack_" + std::to_string(n) + ".png");
  job.save(glowBurst(256), "textures/glow_burst.png");
  job.save(redDot(48), "textures/red_dot.png");
}

}  // namespace ui_art
