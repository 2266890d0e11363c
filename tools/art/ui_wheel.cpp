// The lucky wheel: twelve reward segments with their icon and amount, a gold
// rim, the pointer, and the two lamp pictures (off, on) of the ring of lamps.

#include <cmath>
#include <string>

#include "artkit/draw.h"
#include "ui_art.h"

namespace ui_art {

namespace {

using art::Rgba;
using nlohmann::json;

// Centres the picture on (cx, cy) and stretches it to a square of the given size. The filter
// belongs to the current source, so it has to be set after the source surface.
void paintAt(cairo_t* cr, const art::Image& img, double cx, double cy, double size) {
  cairo_save(cr);
  cairo_translate(cr, cx - size / 2, cy - size / 2);
  cairo_scale(cr, size / img.width(), size / img.height());
  cairo_set_source_surface(cr, img.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
  cairo_restore(cr);
}

art::Image wheelFace(const json& ui) {
  const auto& w = ui.at("wheel");
  const int size = w.at("size").get<int>();
  // At size 1000 the gold disc has a radius of 470 and the segments 420, which leaves a 50 pixel
  // ring and 30 pixels of margin for the shadow.
  const double c = size / 2.0, rim = size * 0.47, inner = size * 0.42;
  const auto& rimCols = w.at("rim");
  // The rim array is read by position: light, middle, dark.
  const Rgba light = art::hex(rimCols.at(0).get<std::string>()), mid = art::hex(rimCols.at(1).get<std::string>()),
             dark = art::hex(rimCols.at(2).get<std::string>());
  art::Image img(size, size);
  art::dropShadow(img, [&](cairo_t* cr) { cairo_arc(cr, c, c, rim, 0, 2 * M_PI); }, {0, 0, 0, 0.55}, 6, 0, 6);
  art::Context cr(img);
  // Gold rim.
  cairo_arc(cr, c, c, rim, 0, 2 * M_PI);
  cairo_pattern_t* gold = cairo_pattern_create_linear(0, 0, size, size);
  cairo_pattern_add_color_stop_rgba(gold, 0, light.r, light.g, light.b, 1);
  cairo_pattern_add_color_stop_rgba(gold, 0.45, mid.r, mid.g, mid.b, 1);
  cairo_pattern_add_color_stop_rgba(gold, 1, dark.r, dark.g, dark.b, 1);
  art::fillWith(cr, gold);
  // Drawn once here and reused by every segment that shows them.
  const art::Image coin = drawCoin(ui.at("coin")), gem = drawGem(ui.at("gem"));
  const Rgba outline = art::colourAt(ui, "iconOutline");
  const auto& segs = w.at("segments");
  // Each entry takes a fixed 30 degrees, so it needs twelve of them to close the circle.
  for (size_t k = 0; k < segs.size(); ++k) {
    const auto& s = segs[k];
    // Counter-clockwise angle of the segment's centre with y up; cairo's y points down.
    const double centre = (150.0 - 30.0 * k) * M_PI / 180.0, half = 15.0 * M_PI / 180.0;
    // A special segment ignores the alternating pair of colours; the others switch between them by
    // even and odd index.
    const Rgba fill = s.value("special", false) ? art::colourAt(w, "special")
                                                : art::hex(w.at("colours").at(k % 2).get<std::string>());
    cairo_move_to(cr, c, c);
    // The angles are negated for cairo's downward y. Segment 0 is centred at 150 degrees and runs
    // from -135 to -165, so the arc has to go in the negative direction; cairo_arc would take the
    // long way round. Segment 2 lands at 90 degrees, the top, and the order is clockwise.
    cairo_arc_negative(cr, c, c, inner, -(centre - half), -(centre + half));
    cairo_close_path(cr);
    art::fillWith(cr, art::radialGradient(c, c, inner * 0.2, inner, {{0, art::shade(fill, 0.7)}, {1, art::lighten(fill, 0.15)}}), true);
    cairo_set_line_width(cr, 3);
    art::setColour(cr, art::lighten(mid, 0.3));
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, c, c);
    // Turns the x axis outwards along the segment's middle and moves 62% of the way to its edge.
    // The extra quarter turn makes local up point at the rim, so icon and label stand upright when
    // their segment is at the top.
    cairo_rotate(cr, -centre);
    cairo_translate(cr, inner * 0.62, 0);
    cairo_rotate(cr, M_PI / 2);
    const std::string kind = s.at("kind").get<std::string>(), label = s.at("label").get<std::string>();
    const double icon = size * 0.095;
    if (kind == "gold") paintAt(cr, coin, 0, 0, icon);
    else if (kind == "gem") paintAt(cr, gem, 0, 0, icon);
    else if (kind == "chest") paintAt(cr, drawIcon("chest", 112, art::colourAt(s, "colour"), outline), 0, 0, icon * 1.15);
    else {
      // A piece of the rank-S cue: a short emerald cue with a gold ring.
      cairo_save(cr);
      cairo_rotate(cr, -M_PI / 4);
      art::roundedRect(cr, -icon * 0.7, -icon * 0.09, icon * 1.4, icon * 0.18, icon * 0.09);
      art::setColour(cr, outline);
      cairo_set_line_width(cr, 4);
      // Keeps the path for the fill, which then covers the inner half of the outline.
      cairo_stroke_preserve(cr);
      art::fillWith(cr, art::verticalGradient(-icon * 0.09, icon * 0.09, {{0, art::hex("#9dffc4")}, {1, art::hex("#0b5a32")}}));
      cairo_rectangle(cr, -icon * 0.1, -icon * 0.09, icon * 0.08, icon * 0.18);
      art::setColour(cr, art::hex("#e4c45a"));
      cairo_fill(cr);
      cairo_rectangle(cr, icon * 0.6, -icon * 0.09, icon * 0.1, icon * 0.18);
      art::setColour(cr, art::hex("#3a6fb3"));
      cairo_fill(cr);
      cairo_restore(cr);
    }
    // The length is counted in bytes: "1000" still gets the large size and "10000" the small one.
    const double textSize = label.size() > 4 ? size * 0.032 : size * 0.045;
    cairo_new_path(cr);
    // The label sits further out than the icon, at 0.62 + 0.24 = 0.86 of the segment radius.
    art::centredTextPath(cr, label, 0, -inner * 0.24, textSize, true);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    art::setColour(cr, {0, 0, 0, 0.45});
    // The dark edge goes first so that the white fill covers its inner half and the letters keep
    // their full weight.
    cairo_stroke_preserve(cr);
    art::setColour(cr, {1, 1, 1, 1});
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // Hub.
  cairo_arc(cr, c, c, size * 0.08, 0, 2 * M_PI);
  // The hub hides the point where all segments meet. Moving the gradient's centre up and left
  // makes it look domed.
  art::fillWith(cr, art::radialGradient(c - size * 0.02, c - size * 0.025, 0, size * 0.09, {{0, light}, {0.6, mid}, {1, dark}}), true);
  cairo_set_line_width(cr, 3);
  art::setColour(cr, art::shade(dark, 0.7));
  cairo_stroke(cr);
  art::starPath(cr, c, c, size * 0.045, size * 0.02, 5);
  art::setColour(cr, {1, 1, 1, 0.9});
  cairo_fill(cr);
  // Drawn after the segments so that one even line covers their outer edges where they meet the
  // gold.
  cairo_arc(cr, c, c, inner, 0, 2 * M_PI);
  cairo_set_line_width(cr, 4);
  art::setColour(cr, art::shade(dark, 0.8));
  cairo_stroke(cr);
  return img;
}

art::Image pointer(const json& ui) {
  const auto& rimCols = ui.at("wheel").at("rim");
  const Rgba light = art::hex(rimCols.at(0).get<std::string>()), dark = art::hex(rimCols.at(2).get<std::string>());
  const int w = 96, h = 128;
  art::Image img(w, h);
  // A drop with its tip down at y = 120, used for both the shadow and the body. The arc's radius
  // of 0.38 * w around the middle starts at 0.12 * w, just where the first curve ends, so the
  // outline has no step.
  auto shape = [&](cairo_t* cr) {
    cairo_move_to(cr, w / 2.0, h - 8);
    cairo_curve_to(cr, w * 0.2, h * 0.55, w * 0.1, h * 0.35, w * 0.12, h * 0.3);
    cairo_arc(cr, w / 2.0, h * 0.3, w * 0.38, M_PI, 2 * M_PI);
    cairo_curve_to(cr, w * 0.9, h * 0.35, w * 0.8, h * 0.55, w / 2.0, h - 8);
    cairo_close_path(cr);
  };
  art::dropShadow(img, shape, {0, 0, 0, 0.5}, 3, 0, 3);
  art::Context cr(img);
  shape(cr);
  art::fillWith(cr, art::verticalGradient(0, h, {{0, art::hex("#ff6a6a")}, {1, art::hex("#b3142a")}}), true);
  cairo_set_line_width(cr, 4);
  art::setColour(cr, light);
  cairo_stroke(cr);
  cairo_arc(cr, w / 2.0, h * 0.3, w * 0.14, 0, 2 * M_PI);
  art::fillWith(cr, art::radialGradient(w / 2.0 - 3, h * 0.3 - 3, 0, w * 0.16, {{0, {1, 1, 1, 1}}, {1, light}}), true);
  cairo_set_line_width(cr, 2);
  art::setColour(cr, dark);
  cairo_stroke(cr);
  return img;
}

// Both states share the picture size and the bulb's place, so one can replace the other without a
// shift. Only the lit lamp gets a halo, which fades to nothing at the picture's edge.
art::Image lamp(const json& l, bool on) {
  const int s = l.at("size").get<int>();
  const double c = s / 2.0;
  const Rgba col = art::colourAt(l, on ? "on" : "off");
  art::Image img(s, s);
  art::Context cr(img);
  if (on) {
    cairo_arc(cr, c, c, c, 0, 2 * M_PI);
    art::fillWith(cr, art::radialGradient(c, c, 0, c, {{0, art::withAlpha(col, 0.9)}, {0.5, art::withAlpha(col, 0.35)}, {1, art::withAlpha(col, 0)}}));
  }
  cairo_arc(cr, c, c, s * 0.22, 0, 2 * M_PI);
  // The lit bulb has a white core, the unlit one just a lighter tint of its own colour.
  art::fillWith(cr, art::radialGradient(c - s * 0.06, c - s * 0.06, 0, s * 0.25, {{0, on ? Rgba{1, 1, 1, 1} : art::lighten(col, 0.3)}, {1, col}}), true);
  cairo_set_line_width(cr, 1.5);
  art::setColour(cr, {0, 0, 0, 0.5});
  cairo_stroke(cr);
  return img;
}

}  // namespace

// The lamps and the pointer are saved as separate pictures and are not part of the face.
void drawWheel(art::Job& job, const json& ui) {
  job.save(wheelFace(ui), "textures/wheel_face.png");
  job.save(pointer(ui), "textures/wheel_pointer.png");
  job.save(lamp(ui.at("wheel").at("lamp"), false), "textures/wheel_lamp_off.png");
  job.save(lamp(ui.at("wheel").at("lamp"), true), "textures/wheel_lamp_on.png");
}

}  // namespace ui_art
