// Menu icons in one style: a flat colour shape with a dark outline, a soft
// shadow and one highlight across the top.

#include <cmath>
#include <map>
#include <stdexcept>

#include "artkit/draw.h"
#include "ui_art.h"

namespace ui_art {

namespace {

using art::Rgba;
using Shape = void (*)(cairo_t*);

// Every shape is drawn in a unit box; holes are cut out of the filled shape afterwards.
void band(cairo_t* cr, double cx, double cy, double r0, double r1, double a0, double a1) {
  // The new sub-path stops cairo from drawing a line from the previous point to the arc. The inner
  // arc runs back the other way, so a full turn from 0 to 2 * M_PI gives a ring whose middle stays
  // empty under the winding rule.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r1, a0, a1);
  cairo_arc_negative(cr, cx, cy, r0, a1, a0);
  cairo_close_path(cr);
}

// The corner radius is half the width, which rounds the ends fully. Restoring the matrix does not
// undo the bar, because cairo keeps path points already transformed.
void bar(cairo_t* cr, double cx, double cy, double len, double wid, double angle) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  art::roundedRect(cr, -len / 2, -wid / 2, len, wid, wid / 2);
  cairo_restore(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
}

// Teeth stand at 45 degree steps. Each is 0.2 long and centred 0.3 from the middle, so it runs
// from 0.2 to 0.4. The disc of radius 0.3 hides the inner half and 0.1 sticks out.
void settings(cairo_t* cr) {
  for (int i = 0; i < 8; ++i) bar(cr, 0.5 + std::cos(i * M_PI / 4) * 0.3, 0.5 + std::sin(i * M_PI / 4) * 0.3, 0.2, 0.15, i * M_PI / 4);
  circle(cr, 0.5, 0.5, 0.3);
}
void settingsHole(cairo_t* cr) { circle(cr, 0.5, 0.5, 0.12); }

void speaker(cairo_t* cr) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0.14, 0.39);
  cairo_line_to(cr, 0.28, 0.39);
  cairo_line_to(cr, 0.48, 0.2);
  cairo_line_to(cr, 0.48, 0.8);
  cairo_line_to(cr, 0.28, 0.61);
  cairo_line_to(cr, 0.14, 0.61);
  cairo_close_path(cr);
}
void soundOn(cairo_t* cr) {
  speaker(cr);
  band(cr, 0.5, 0.5, 0.13, 0.2, -0.9, 0.9);
  band(cr, 0.5, 0.5, 0.27, 0.34, -0.95, 0.95);
}
void soundOff(cairo_t* cr) {
  speaker(cr);
  bar(cr, 0.72, 0.5, 0.34, 0.09, M_PI / 4);
  bar(cr, 0.72, 0.5, 0.34, 0.09, -M_PI / 4);
}
void info(cairo_t* cr) { circle(cr, 0.5, 0.5, 0.38); }
void infoHole(cairo_t* cr) {
  circle(cr, 0.5, 0.31, 0.06);
  art::roundedRect(cr, 0.45, 0.42, 0.1, 0.3, 0.04);
}
// The lid ends at 0.33 + 0.15 = 0.48 and the box starts at 0.46, so they merge. The bow loops
// reach down to 0.25 + 0.08 = 0.33, exactly the top of the lid.
void gift(cairo_t* cr) {
  art::roundedRect(cr, 0.2, 0.46, 0.6, 0.38, 0.05);
  art::roundedRect(cr, 0.15, 0.33, 0.7, 0.15, 0.04);
  cairo_new_sub_path(cr);
  cairo_save(cr);
  cairo_translate(cr, 0.38, 0.25);
  cairo_scale(cr, 0.13, 0.08);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_new_sub_path(cr);
  cairo_save(cr);
  cairo_translate(cr, 0.62, 0.25);
  cairo_scale(cr, 0.13, 0.08);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}
void giftDetail(cairo_t* cr) {
  cairo_rectangle(cr, 0.46, 0.33, 0.08, 0.51);
  cairo_rectangle(cr, 0.2, 0.46, 0.6, 0.035);
}
void shop(cairo_t* cr) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0.2, 0.36);
  cairo_line_to(cr, 0.8, 0.36);
  cairo_line_to(cr, 0.76, 0.84);
  cairo_line_to(cr, 0.24, 0.84);
  cairo_close_path(cr);
  // With y pointing down, the angles from M_PI to 2 * M_PI are the upper half of the ring, which
  // makes the handle.
  band(cr, 0.5, 0.36, 0.11, 0.17, M_PI, 2 * M_PI);
}
void wheel(cairo_t* cr) {
  circle(cr, 0.5, 0.53, 0.35);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0.42, 0.1);
  cairo_line_to(cr, 0.58, 0.1);
  cairo_line_to(cr, 0.5, 0.25);
  cairo_close_path(cr);
}
void wheelDetail(cairo_t* cr) {
  for (int i = 0; i < 12; i += 2) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0.5, 0.53);
    cairo_arc(cr, 0.5, 0.53, 0.29, i * M_PI / 6, (i + 1) * M_PI / 6);
    cairo_close_path(cr);
  }
}
void wheelHole(cairo_t* cr) { circle(cr, 0.5, 0.53, 0.06); }
// The lid ends at 0.44 and the box starts at 0.46. The outline reaches 0.03 beyond each edge, so
// it fills the gap and reads as the seam.
void chest(cairo_t* cr) {
  art::roundedRect(cr, 0.14, 0.46, 0.72, 0.36, 0.05);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0.14, 0.44);
  cairo_curve_to(cr, 0.14, 0.2, 0.86, 0.2, 0.86, 0.44);
  cairo_close_path(cr);
}
void chestDetail(cairo_t* cr) {
  cairo_rectangle(cr, 0.14, 0.44, 0.72, 0.04);
  art::roundedRect(cr, 0.43, 0.4, 0.14, 0.18, 0.03);
}
// Everything scales with k around (cx, cy). The head ends at cy - 0.04 * k and the shoulder curve
// peaks at cy + 0.04 * k, which keeps the two apart by 0.08 * k.
void person(cairo_t* cr, double cx, double cy, double k) {
  circle(cr, cx, cy - 0.16 * k, 0.12 * k);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx - 0.24 * k, cy + 0.28 * k);
  cairo_curve_to(cr, cx - 0.24 * k, cy - 0.04 * k, cx + 0.24 * k, cy - 0.04 * k, cx + 0.24 * k, cy + 0.28 * k);
  cairo_close_path(cr);
}
// Both figures go into one path. The outline is stroked before the fill, so where they overlap no
// line is left between them.
void friends(cairo_t* cr) {
  person(cr, 0.64, 0.46, 0.85);
  person(cr, 0.4, 0.52, 1.05);
}
void guest(cairo_t* cr) { person(cr, 0.5, 0.5, 1.25); }
void mail(cairo_t* cr) { art::roundedRect(cr, 0.12, 0.24, 0.76, 0.52, 0.07); }
void mailDetail(cairo_t* cr) {
  // the flap: a V from the top corners to the middle
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0.12, 0.27);
  cairo_line_to(cr, 0.5, 0.56);
  cairo_line_to(cr, 0.88, 0.27);
  cairo_line_to(cr, 0.88, 0.33);
  cairo_line_to(cr, 0.5, 0.62);
  cairo_line_to(cr, 0.12, 0.33);
  cairo_close_path(cr);
}
void chat(cairo_t* cr) {
  art::roundedRect(cr, 0.12, 0.2, 0.76, 0.5, 0.14);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0.26, 0.66);
  cairo_line_to(cr, 0.22, 0.86);
  cairo_line_to(cr, 0.44, 0.68);
  cairo_close_path(cr);
}
void chatHole(cairo_t* cr) {
  for (double x : {0.33, 0.5, 0.67}) circle(cr, x, 0.45, 0.055);
}
void play(cairo_t* cr) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0.3, 0.18);
  cairo_curve_to(cr, 0.3, 0.13, 0.34, 0.12, 0.38, 0.14);
  cairo_line_to(cr, 0.82, 0.45);
  cairo_curve_to(cr, 0.86, 0.48, 0.86, 0.52, 0.82, 0.55);
  cairo_line_to(cr, 0.38, 0.86);
  cairo_curve_to(cr, 0.34, 0.88, 0.3, 0.87, 0.3, 0.82);
  cairo_close_path(cr);
}
void practice(cairo_t* cr) {
  circle(cr, 0.5, 0.5, 0.38);
}
// Only the two rings are cut. The disc survives between 0.14 and 0.22 and inside 0.06, which gives
// the target look.
void practiceHole(cairo_t* cr) {
  band(cr, 0.5, 0.5, 0.22, 0.3, 0, 2 * M_PI);
  band(cr, 0.5, 0.5, 0.06, 0.14, 0, 2 * M_PI);
}
void computer(cairo_t* cr) {
  art::roundedRect(cr, 0.12, 0.18, 0.76, 0.5, 0.06);
  cairo_rectangle(cr, 0.44, 0.66, 0.12, 0.12);
  art::roundedRect(cr, 0.3, 0.77, 0.4, 0.07, 0.03);
}
void computerHole(cairo_t* cr) { cairo_rectangle(cr, 0.19, 0.25, 0.62, 0.36); }

void lock(cairo_t* cr) {
  band(cr, 0.5, 0.44, 0.13, 0.22, M_PI, 2 * M_PI);
  cairo_rectangle(cr, 0.28, 0.43, 0.09, 0.06);
  cairo_rectangle(cr, 0.63, 0.43, 0.09, 0.06);
  art::roundedRect(cr, 0.18, 0.46, 0.64, 0.42, 0.07);
}
void lockHole(cairo_t* cr) {
  circle(cr, 0.5, 0.62, 0.07);
  art::roundedRect(cr, 0.465, 0.64, 0.07, 0.14, 0.03);
}

void check(cairo_t* cr) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0.14, 0.52);
  cairo_line_to(cr, 0.28, 0.38);
  cairo_line_to(cr, 0.43, 0.54);
  cairo_line_to(cr, 0.74, 0.2);
  cairo_line_to(cr, 0.88, 0.34);
  cairo_line_to(cr, 0.43, 0.82);
  cairo_close_path(cr);
}
// A film frame with the play mark cut out of it.
void video(cairo_t* cr) { art::roundedRect(cr, 0.1, 0.2, 0.8, 0.6, 0.1); }
void videoHole(cairo_t* cr) {
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 0.41, 0.34);
  cairo_line_to(cr, 0.65, 0.5);
  cairo_line_to(cr, 0.41, 0.66);
  cairo_close_path(cr);
}

// These functions may only add to the path; drawIcon does the painting. The shape is called
// without a check and must be set, while hole and detail may be null.
struct IconDef {
  Shape shape;
  Shape hole;    // cut out of the shape
  Shape detail;  // drawn over it in the outline colour
};

// Built on the first call and kept for the whole run, so references into it stay valid. The keys
// are repeated by hand in iconNames, and a new icon has to go into both.
const std::map<std::string, IconDef>& icons() {
  static const std::map<std::string, IconDef> m = {
      {"settings", {settings, settingsHole, nullptr}}, {"sound_on", {soundOn, nullptr, nullptr}},
      {"sound_off", {soundOff, nullptr, nullptr}},     {"info", {info, infoHole, nullptr}},
      {"gift", {gift, nullptr, giftDetail}},           {"shop", {shop, nullptr, nullptr}},
      {"wheel", {wheel, wheelHole, wheelDetail}},          {"chest", {chest, nullptr, chestDetail}},
      {"friends", {friends, nullptr, nullptr}},        {"chat", {chat, chatHole, nullptr}},
      {"play", {play, nullptr, nullptr}},              {"practice", {practice, practiceHole, nullptr}},
      {"computer", {computer, computerHole, nullptr}}, {"lock", {lock, lockHole, nullptr}},
      {"guest", {guest, nullptr, nullptr}}, {"mail", {mail, nullptr, mailDetail}},
      {"check", {check, nullptr, nullptr}},            {"video", {video, videoHole, nullptr}}};
  return m;
}

}  // namespace

// The list ends with nullptr, which is how a caller finds its end.
const char* const* iconNames() {
  static const char* const names[] = {"settings", "sound_on", "sound_off", "info", "gift", "shop", "wheel",
                                      "chest", "friends", "chat", "play", "practice", "computer", "lock", "guest",
                                      "mail", "check", "video", nullptr};
  return names;
}

// Paints the icon on its own layer first, then derives the shadow from that finished layer and
// puts both together. An unknown name throws before anything is drawn.
art::Image drawIcon(const std::string& name, int size, const Rgba& colour, const Rgba& outline) {
  const auto it = icons().find(name);
  if (it == icons().end()) throw std::invalid_argument("unknown icon " + name);
  const IconDef& def = it->second;
  art::Image layer(size, size);
  // Adds a unit-box shape to the path at pixel size. The scale is undone before returning, so line
  // widths set by the caller stay in pixels.
  auto unit = [&](cairo_t* cr, Shape shape) {
    cairo_save(cr);
    cairo_scale(cr, size, size);
    shape(cr);
    cairo_restore(cr);
  };
  {
    art::Context cr(layer);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, size * 0.06);
    // The outline: the path stroked wide, then covered by the fill but for its outer half.
    unit(cr, def.shape);
    art::setColour(cr, outline);
    cairo_stroke(cr);
    // The stroke used up the path, so it has to be built again for the fill.
    unit(cr, def.shape);
    art::fillWith(cr, art::verticalGradient(size * 0.1, size * 0.9, {{0, art::lighten(colour, 0.25)}, {1, art::shade(colour, 0.82)}}), true);
    cairo_save(cr);
    // The clip takes over the path that the fill left in place. It holds the detail and the
    // highlight inside the shape, and the matching restore lifts it before the hole is cut.
    cairo_clip(cr);
    if (def.detail) {
      unit(cr, def.detail);
      art::setColour(cr, art::withAlpha(outline, 0.7));
      cairo_fill(cr);
    }
    // One highlight across the top of the shape.
    cairo_save(cr);
    // The ellipse is centred near the top and reaches down to 0.08 + 0.32 = 0.40 of the height, so
    // at size 100 it ends at y = 40. It is painted after the detail and brightens that too.
    cairo_translate(cr, size * 0.42, size * 0.08);
    cairo_scale(cr, size * 0.55, size * 0.32);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    art::setColour(cr, {1, 1, 1, 0.28});
    cairo_fill(cr);
    cairo_restore(cr);
    if (def.hole) {
      unit(cr, def.hole);
      // This operator erases what is already there by the source's alpha, so only the opaque alpha
      // matters, not the black. It must go back to OVER, or the stroke below would erase as well.
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
      art::setColour(cr, {0, 0, 0, 1});
      cairo_fill(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      unit(cr, def.hole);
      cairo_set_line_width(cr, size * 0.035);
      art::setColour(cr, outline);
      cairo_stroke(cr);
    }
  }
  art::Image img(size, size);
  {
    art::Image shadow(size, size);
    {
      art::Context cr(shadow);
      // Copies the layer slightly lower, then IN replaces its colour with black while keeping its
      // coverage: a fully opaque pixel ends up at alpha 0.45. Holes are already cut, so they show
      // in the shadow too.
      cairo_set_source_surface(cr, layer.surface(), 0, size * 0.03);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_IN);
      art::setColour(cr, {0, 0, 0, 0.45});
      cairo_paint(cr);
    }
    // Runs after the block above has closed its drawing context. The radius follows the size: 112
    // pixels give 2.8.
    shadow.blur(size / 40.0);
    art::Context cr(img);
    cairo_set_source_surface(cr, shadow.surface(), 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, layer.surface(), 0, 0);
    cairo_paint(cr);
  }
  return img;
}

}  // namespace ui_art
