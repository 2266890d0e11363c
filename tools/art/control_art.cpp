// The two shot controls beside the table: the power meter (slot, fill, the
// small cue that is pulled along it, the indicator the game tints grey) and
// the spin control (a big cue ball face with crosshair, its dot, the small
// HUD picture).

#include <cmath>

#include "artkit/draw.h"
#include "artkit/job.h"
#include "artkit/sphere.h"

namespace {

using art::Rgba;

// Layers the panel from back to front: shadow, body, edge, sunken slot, tick marks. The slot
// leaves 26 px free at both ends, and meterFill() takes its own size from the same width and
// height entries.
art::Image meterBack(const nlohmann::json& m) {
  const int w = m.at("width").get<int>(), h = m.at("height").get<int>();
  const double slot = m.at("slotWidth").get<double>();
  art::Image img(w, h);
  auto outer = [&](cairo_t* cr) { art::roundedRect(cr, 8, 8, w - 16, h - 16, (w - 16) / 2.0); };
  art::dropShadow(img, outer, {0, 0, 0, 0.6}, 4, 0, 3);
  art::Context cr(img);
  outer(cr);
  const Rgba back = art::colourAt(m, "back");
  // The edge stroke further down reuses this outline, so the fill has to leave the path in place.
  art::fillWith(cr, art::verticalGradient(8, h - 8, {{0, art::lighten(back, 0.12)}, {1, back}}), true);
  cairo_set_line_width(cr, 2.5);
  art::setColour(cr, art::withAlpha(art::colourAt(m, "backEdge"), 0.9));
  cairo_stroke(cr);
  // The slot the cue slides in, sunk into the panel.
  const double sx = (w - slot) / 2, sy = 26, sh = h - 52;
  art::roundedRect(cr, sx, sy, slot, sh, slot / 2);
  // Runs across the slot, darkest at the left wall, which makes it look recessed. The coordinates
  // are picture coordinates, so the gradient has to start at sx, not at 0.
  cairo_pattern_t* sunk = cairo_pattern_create_linear(sx, 0, sx + slot, 0);
  cairo_pattern_add_color_stop_rgba(sunk, 0, 0, 0, 0, 0.85);
  cairo_pattern_add_color_stop_rgba(sunk, 0.5, 0.03, 0.04, 0.09, 0.8);
  cairo_pattern_add_color_stop_rgba(sunk, 1, 0.1, 0.12, 0.2, 0.8);
  art::fillWith(cr, sunk);
  const int ticks = m.at("ticks").get<int>();
  // Draws ticks + 1 marks on both sides, every fifth one long, all collected in one path for a
  // single stroke. With height 400 and 10 ticks, sh is 348 and the marks go from y = 40 to y = 360
  // in steps of 32. ticks is a divisor, so it must be above zero.
  for (int i = 0; i <= ticks; ++i) {
    const double y = sy + 14 + (sh - 28) * i / ticks;
    const double len = i % 5 == 0 ? 12 : 7;
    cairo_move_to(cr, sx - 4 - len, y);
    cairo_line_to(cr, sx - 4, y);
    cairo_move_to(cr, sx + slot + 4, y);
    cairo_line_to(cr, sx + slot + 4 + len, y);
  }
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  art::setColour(cr, {0.75, 0.82, 1, 0.55});
  cairo_stroke(cr);
  return img;
}

art::Image meterFill(const nlohmann::json& m) {
  // Sized to lie in the slot of meterBack() with 4 px to spare all round: 8 less than the slot's
  // width, and 60 less than the panel's height where the slot is 52 less.
  const int w = static_cast<int>(m.at("slotWidth").get<double>()) - 8, h = m.at("height").get<int>() - 60;
  art::Image img(w, h);
  art::Context cr(img);
  art::roundedRect(cr, 0, 0, w, h, w / 2.0);
  // Weak at the top, full power at the bottom where the pull ends.
  art::fillWith(cr, art::verticalGradient(0, h, {{0, art::colourAt(m, "fillLow")}, {0.55, art::colourAt(m, "fillMid")}, {1, art::colourAt(m, "fillHigh")}}), true);
  // A second coat over the same path: dark sides and a bright line at 30% of the width make the
  // flat colours look like a round tube.
  cairo_pattern_t* tube = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(tube, 0, 0, 0, 0, 0.25);
  cairo_pattern_add_color_stop_rgba(tube, 0.3, 1, 1, 1, 0.35);
  cairo_pattern_add_color_stop_rgba(tube, 0.55, 1, 1, 1, 0.0);
  cairo_pattern_add_color_stop_rgba(tube, 1, 0, 0, 0, 0.3);
  art::fillWith(cr, tube);
  return img;
}

// A small cue standing upright in the slot, tip at the top.
art::Image meterCue(const nlohmann::json& c) {
  const int w = c.at("width").get<int>(), h = c.at("height").get<int>();
  art::Image img(w, h);
  img.fill([&](int x, int y) {
    const double t = (y + 0.5) / h;  // 0 tip, 1 butt
    // Half the cue's width on this row, from 0.22 of the picture at the tip to 0.48 at the butt.
    // With w = 20 that is 4.4 px growing to 9.6 px, so the butt stays inside the picture.
    const double half = (0.22 + 0.26 * t) * w;
    const double d = (x + 0.5 - w / 2.0) / half;
    if (std::abs(d) >= 1) return Rgba{0, 0, 0, 0};
    // The limits are tested in rising order, so each band starts where the one before it ends.
    // They are fractions of the length and hold for any picture height.
    Rgba base = t < 0.015 ? Rgba{0.25, 0.45, 0.8, 1} : t < 0.04 ? Rgba{0.96, 0.96, 0.93, 1}
              : t < 0.6 ? Rgba{0.93, 0.80, 0.58, 1} : t < 0.62 ? Rgba{0.85, 0.85, 0.88, 1}
              : t < 0.97 ? Rgba{0.20, 0.09, 0.05, 1} : Rgba{0.08, 0.08, 0.08, 1};
    // Round in section: lit from the left.
    const double k = 0.55 + 0.5 * std::sqrt(1 - d * d) - 0.15 * d;
    // The right side comes out darker: at d = -0.6 k is 1.04, at d = 0.6 it is 0.86.
    Rgba out = art::shade(base, k);
    // A narrow gloss line left of the middle, strongest at d = -0.45 and almost gone by d = 0.
    out = art::lighten(out, 0.35 * std::exp(-std::pow((d + 0.45) / 0.18, 2)));
    // Distance to the side edge in pixels, so only the outermost pixel fades. It is set last so
    // that the shading steps can't alter it.
    out.a = std::clamp((1 - std::abs(d)) * half, 0.0, 1.0);
    return out;
  });
  return img;
}

art::Image indicator(const nlohmann::json& i) {
  const int s = i.at("size").get<int>();
  art::Image img(s, s);
  const double c = s / 2.0;
  art::Context cr(img);
  // Drawn white: the game tints it grey to show the pull.
  cairo_arc(cr, c, c, s * 0.44, 0, 2 * M_PI);
  // The gradient's centre sits above the disc's centre, so the disc looks lit from above.
  art::fillWith(cr, art::radialGradient(c, c - s * 0.15, 0, s * 0.5, {{0, {1, 1, 1, 1}}, {1, {0.82, 0.82, 0.82, 1}}}));
  // The six corners of a lightning bolt, as offsets from the centre in fractions of the size, so
  // it scales with the picture.
  cairo_move_to(cr, c + s * 0.05, c - s * 0.30);
  cairo_line_to(cr, c - s * 0.16, c + s * 0.04);
  cairo_line_to(cr, c - s * 0.01, c + s * 0.04);
  cairo_line_to(cr, c - s * 0.06, c + s * 0.30);
  cairo_line_to(cr, c + s * 0.16, c - s * 0.06);
  cairo_line_to(cr, c + s * 0.01, c - s * 0.06);
  cairo_close_path(cr);
  art::setColour(cr, {0.25, 0.25, 0.28, 1});
  cairo_fill(cr);
  return img;
}

// Shades the ball pixel by pixel first, then draws the lines over it with cairo. One light value
// per pixel is enough, because the whole face has a single colour.
art::Image cueBallFace(int size, const Rgba& ball, const Rgba& cross, bool guides) {
  art::Image img(size, size);
  const double r = size / 2.0;
  img.fill([&](int x, int y) {
    constexpr int kS = 3;
    double acc = 0, cover = 0;
    for (int sy = 0; sy < kS; ++sy)
      for (int sx = 0; sx < kS; ++sx) {
        const double nx = (x + (sx + 0.5) / kS - r) / r, ny = -(y + (sy + 0.5) / kS - r) / r;
        const double d2 = nx * nx + ny * ny;
        // Samples outside the disc are left out of the average as well as the coverage, and the
        // square root below needs d2 under 1.
        if (d2 >= 1) continue;
        const art::SphereShade s = art::shadeSphere({nx, ny, std::sqrt(1 - d2)});
        // A softer light than the balls: this face is read, not admired.
        acc += 0.35 + 0.65 * s.light + s.specular * 0.5;
        cover += 1;
      }
    if (cover == 0) return Rgba{0, 0, 0, 0};
    // The average is over covered samples only, so rim pixels keep their brightness and fade
    // through alpha alone: 3 of 9 samples give alpha 0.33.
    Rgba c = art::shade(ball, std::min(1.0, acc / cover));
    c.a = cover / (kS * kS);
    return c;
  });
  art::Context cr(img);
  // Line widths follow the size but don't drop below 2, so the small picture keeps a visible
  // cross: 512 px gives 4, 128 px gives 2.
  const double w = std::max(2.0, size / 128.0);
  cairo_set_line_width(cr, w * 1.3);
  art::setColour(cr, art::withAlpha(cross, 0.85));
  cairo_move_to(cr, r, r * 0.12);
  cairo_line_to(cr, r, r * 1.88);
  cairo_move_to(cr, r * 0.12, r);
  cairo_line_to(cr, r * 1.88, r);
  cairo_stroke(cr);
  if (guides) {
    for (double f : {0.33, 0.66}) {
      cairo_arc(cr, r, r, r * f, 0, 2 * M_PI);
      cairo_set_line_width(cr, w);
      art::setColour(cr, {0.2, 0.25, 0.35, 0.35});
      cairo_stroke(cr);
    }
  }
  // Pulled in by w so that the 1.5 w stroke isn't cut off at the border. At 512 px it is centred
  // on radius 252 and reaches 255 of 256.
  cairo_arc(cr, r, r, r - w, 0, 2 * M_PI);
  cairo_set_line_width(cr, w * 1.5);
  art::setColour(cr, {0.1, 0.12, 0.2, 0.55});
  cairo_stroke(cr);
  return img;
}

art::Image spinDot(const nlohmann::json& s) {
  const int size = s.at("dotSize").get<int>();
  const double c = size / 2.0;
  art::Image img(size, size);
  art::dropShadow(img, [&](cairo_t* cr) { cairo_arc(cr, c, c, size * 0.34, 0, 2 * M_PI); }, {0, 0, 0, 0.6}, 2, 0, 1.5);
  art::Context cr(img);
  cairo_arc(cr, c, c, size * 0.34, 0, 2 * M_PI);
  const Rgba red = art::colourAt(s, "dot");
  // The highlight is offset to the upper left. The path must survive this fill, because the white
  // rim below strokes the same circle.
  art::fillWith(cr, art::radialGradient(c - size * 0.1, c - size * 0.12, 0, size * 0.4, {{0, art::lighten(red, 0.45)}, {1, red}}), true);
  // Half of the rim lies outside the circle, so the dot ends at 0.34 + 0.035 = 0.375 of the size,
  // which leaves room for the shadow.
  cairo_set_line_width(cr, size * 0.07);
  art::setColour(cr, {1, 1, 1, 1});
  cairo_stroke(cr);
  return img;
}

// A key missing from the data makes at() throw, which ends the run of saves here; pictures saved
// before that point are not undone. Both ball faces come from one function, and only the big one
// gets the guide rings.
void generate(art::Job& job) {
  const auto d = job.document("data");
  job.save(meterBack(d.at("powerMeter")), "textures/power_meter_back.png");
  job.save(meterFill(d.at("powerMeter")), "textures/power_meter_fill.png");
  job.save(meterCue(d.at("meterCue")), "textures/power_meter_cue.png");
  job.save(indicator(d.at("indicator")), "textures/power_meter_indicator.png");
  const auto& s = d.at("spin");
  const Rgba ball = art::colourAt(s, "ball"), cross = art::colourAt(s, "cross");
  job.save(cueBallFace(s.at("bigSize").get<int>(), ball, cross, true), "textures/spin_ball_big.png");
  job.save(cueBallFace(s.at("smallSize").get<int>(), ball, cross, false), "textures/spin_small.png");
  job.save(spinDot(s), "textures/spin_dot.png");
}

}  // namespace

int main(int argc, char** argv) { return art::runGenerator("control_art", argc, argv, generate); }
