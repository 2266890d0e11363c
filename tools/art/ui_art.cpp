// Interface pieces: panels and popup frame (9-slice friendly), pill buttons
// with pressed states, round close and back buttons, menu icons, coin, gem,
// gold frame, the shot clock ring, the message bubble, result banners, stars,
// cue rank badges and the game's name for the menu.

#include <cctype>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "artkit/draw.h"
#include "artkit/job.h"
#include "artkit/sphere.h"
#include "ui_art.h"

namespace {

using art::Rgba;
using nlohmann::json;

// A missing key or a string value throws instead of giving 0, and a fractional number loses its
// fraction.
int num(const json& j, const char* key) { return j.at(key).get<int>(); }

// Draws the rounded box that popup also starts from. The margin stays free on all four sides,
// which leaves the shadow somewhere to fall.
art::Image panel(const json& p) {
  const int w = num(p, "width"), h = num(p, "height");
  const double m = p.at("margin").get<double>(), r = p.at("radius").get<double>();
  art::Image img(w, h);
  auto shape = [&](cairo_t* cr) { art::roundedRect(cr, m, m, w - 2 * m, h - 2 * m, r); };
  // The shadow goes into the image before the body is painted, so the body covers its middle. Its
  // measures follow the margin: a margin of 20 passes 8 and 5.
  art::dropShadow(img, shape, {0, 0, 0, 0.55}, m / 2.5, 0, m / 4);
  art::Context cr(img);
  shape(cr);
  // The trailing true keeps the path alive, because the border stroke below uses the same outline
  // without building it again.
  art::fillWith(cr, art::verticalGradient(m, h - m, {{0, art::colourAt(p, "top")}, {1, art::colourAt(p, "bottom")}}), true);
  cairo_set_line_width(cr, 2);
  art::setColour(cr, art::withAlpha(art::colourAt(p, "border"), 0.55));
  cairo_stroke(cr);
  // Inner glow along the top edge.
  art::roundedRect(cr, m + 2, m + 2, w - 2 * m - 4, h - 2 * m - 4, r - 2);
  cairo_set_line_width(cr, 1.5);
  // The stroke runs round the whole inset outline, but the gradient is fully transparent from m +
  // 3 * r downwards, so it shows only near the top. With a margin of 16 and a radius of 20 it is
  // gone by y = 76.
  art::useSource(cr, art::verticalGradient(m, m + 3 * r, {{0, {1, 1, 1, 0.18}}, {1, {1, 1, 1, 0}}}));
  cairo_stroke(cr);
  return img;
}

// Paints over a finished panel, so p needs the panel's keys as well as header, headerHeight and
// trim.
art::Image popup(const json& p) {
  const int w = num(p, "width"), h = num(p, "height");
  const double m = p.at("margin").get<double>(), r = p.at("radius").get<double>(), hh = p.at("headerHeight").get<double>();
  art::Image img = panel(p);
  art::Context cr(img);
  // Header band across the top, clipped to the panel.
  art::roundedRect(cr, m, m, w - 2 * m, h - 2 * m, r);
  // The header is a plain rectangle, and without the clip its square corners would stick out past
  // the rounded ones. cairo_clip also empties the path, so the rectangle starts a new one.
  cairo_clip(cr);
  cairo_rectangle(cr, m, m, w - 2 * m, hh);
  const Rgba header = art::colourAt(p, "header");
  art::fillWith(cr, art::verticalGradient(m, m + hh, {{0, art::lighten(header, 0.15)}, {1, header}}));
  cairo_move_to(cr, m, m + hh);
  cairo_line_to(cr, w - m, m + hh);
  cairo_set_line_width(cr, 3);
  art::setColour(cr, art::colourAt(p, "trim"));
  cairo_stroke(cr);
  // The header has covered part of the panel's own border, so the border is stroked again. The
  // clip has to go first, or the outer half of the line would be cut off.
  cairo_reset_clip(cr);
  art::roundedRect(cr, m, m, w - 2 * m, h - 2 * m, r);
  cairo_set_line_width(cr, 2.5);
  art::setColour(cr, art::withAlpha(art::colourAt(p, "border"), 0.8));
  cairo_stroke(cr);
  return img;
}

// A pill button; pressed sits lower, darker and without its raised edge.
art::Image pill(int w, int h, const json& c, bool pressed, bool round) {
  art::Image img(w, h);
  // A raised button has its face at y = 8 and a second body 6 pixels lower; a pressed one has a
  // single body at y = 13. The 6 taken off bh makes room for that drop. At h = 96 the body is 74
  // high: the raised pair ends at 88 and the pressed face at 87, so the foot hardly moves when the
  // two pictures are swapped.
  const double m = 8, lift = pressed ? 0 : 6, top = m + (pressed ? 5 : 0);
  const double bw = w - 2 * m, bh = h - 2 * m - 6;
  // With round set, the radius is half the width, which gives a circle only when bw equals bh. The
  // caller has to choose w and h to suit.
  auto body = [&](cairo_t* cr, double y) { art::roundedRect(cr, m, y, bw, bh, round ? bw / 2 : bh / 2); };
  art::dropShadow(img, [&](cairo_t* cr) { body(cr, top + lift); }, {0, 0, 0, pressed ? 0.3 : 0.5}, 3, 0, 2);
  art::Context cr(img);
  const Rgba topC = art::colourAt(c, "top"), bottomC = art::colourAt(c, "bottom"), edge = art::colourAt(c, "edge");
  // The face drawn next covers this lower copy except for a strip at the foot, which reads as the
  // button's thickness.
  if (!pressed) {
    body(cr, top + lift);
    art::setColour(cr, edge);
    cairo_fill(cr);
  }
  body(cr, top);
  const double k = pressed ? 0.85 : 1.0;
  art::fillWith(cr, art::verticalGradient(top, top + bh, {{0, art::shade(topC, k)}, {1, art::shade(bottomC, k)}}), true);
  cairo_set_line_width(cr, 2);
  art::setColour(cr, art::withAlpha(art::shade(edge, 0.8), 0.9));
  cairo_stroke(cr);
  // Gloss on the upper half.
  art::roundedRect(cr, m + bh * 0.18, top + 4, bw - bh * 0.36, bh * 0.42, bh * 0.21);
  // The radius of 0.21 is half the gloss height of 0.42, so the gloss is a smaller pill inside the
  // face. Pressing weakens its upper end from 0.45 to 0.25.
  art::fillWith(cr, art::verticalGradient(top + 4, top + 4 + bh * 0.42, {{0, {1, 1, 1, pressed ? 0.25 : 0.45}}, {1, {1, 1, 1, 0.05}}}));
  return img;
}

art::Image roundButton(int size, const json& c, bool close) {
  // The extra 6 pixels of height make up for the drop that pill reserves, so the body comes out
  // square and the radius makes a circle. A size of 96 gives a 96 by 102 picture with a body of 80
  // by 80.
  art::Image img = pill(size, size + 6, c, false, true);
  art::Context cr(img);
  // Works out to size / 2 - 1. At 96 the symbol is centred on y = 47, one pixel above the middle
  // of the face at 48.
  const double cx = size / 2.0, cy = (size + 6 - 6 - 6) / 2.0 + 2;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const double a = size * 0.16;
  // The first pass lays a wide translucent dark line and the second a narrower white one, which
  // leaves a dark rim: at 96 the widths are 14.4 and 9.6, so 2.4 pixels show on each side. The
  // path is built inside the loop because cairo_stroke clears it.
  for (int pass = 0; pass < 2; ++pass) {
    if (close) {
      cairo_move_to(cr, cx - a, cy - a);
      cairo_line_to(cr, cx + a, cy + a);
      cairo_move_to(cr, cx + a, cy - a);
      cairo_line_to(cr, cx - a, cy + a);
    } else {
      cairo_move_to(cr, cx + a * 0.3, cy - a * 1.1);
      cairo_line_to(cr, cx - a * 0.8, cy);
      cairo_line_to(cr, cx + a * 0.3, cy + a * 1.1);
    }
    cairo_set_line_width(cr, pass == 0 ? size * 0.15 : size * 0.1);
    art::setColour(cr, pass == 0 ? Rgba{0, 0, 0, 0.3} : Rgba{1, 1, 1, 1});
    cairo_stroke(cr);
  }
  return img;
}

}  // namespace

namespace ui_art {

// Layers the coin from the outside in: shadow, rim disc, inner face at 0.8 of the radius, star,
// then a shine on the rim. Each layer covers part of the one before, so the order matters.
art::Image drawCoin(const json& c) {
  const int s = num(c, "size");
  const double r = s * 0.44, cx = s / 2.0, cy = s / 2.0;
  const Rgba light = art::colourAt(c, "light"), mid = art::colourAt(c, "mid"), dark = art::colourAt(c, "dark");
  art::Image img(s, s);
  art::dropShadow(img, [&](cairo_t* cr) { cairo_arc(cr, cx, cy + 3, r, 0, 2 * M_PI); }, {0, 0, 0, 0.45}, 3, 0, 0);
  art::Context cr(img);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  art::fillWith(cr, art::verticalGradient(cy - r, cy + r, {{0, light}, {0.5, mid}, {1, dark}}));
  cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI);
  // This gradient brightens downwards while the rim's darkens, which makes the face look sunk into
  // the rim.
  art::fillWith(cr, art::verticalGradient(cy - r, cy + r, {{0, mid}, {1, art::lighten(mid, 0.3)}}), true);
  cairo_set_line_width(cr, 2.5);
  art::setColour(cr, art::withAlpha(dark, 0.8));
  cairo_stroke(cr);
  // Embossed star.
  art::starPath(cr, cx, cy + 1.5, r * 0.5, r * 0.22, 5);
  // This dark star sits 1.5 pixels lower than the light one painted next, so only a thin edge of
  // it remains visible below.
  art::setColour(cr, art::withAlpha(dark, 0.7));
  cairo_fill(cr);
  art::starPath(cr, cx, cy, r * 0.5, r * 0.22, 5);
  art::fillWith(cr, art::verticalGradient(cy - r * 0.5, cy + r * 0.5, {{0, {1, 1, 0.9, 1}}, {1, light}}));
  // Cairo's angles grow clockwise on screen, with pi at the left and 1.5 pi at the top, so this
  // arc from 198 to 261 degrees lies on the upper left of the rim.
  cairo_arc(cr, cx, cy, r, M_PI * 1.1, M_PI * 1.45);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  art::setColour(cr, {1, 1, 1, 0.8});
  cairo_stroke(cr);
  return img;
}

art::Image drawGem(const json& g) {
  const int s = num(g, "size");
  const Rgba light = art::colourAt(g, "light"), mid = art::colourAt(g, "mid"), dark = art::colourAt(g, "dark");
  art::Image img(s, s);
  const double cx = s / 2.0;
  // Outline points of a cut gem: table at the top, point at the bottom.
  const double top = s * 0.2, girdle = s * 0.4, bottom = s * 0.9, w = s * 0.42, tw = s * 0.22;
  // Serves both the shadow and the final rim line. The facets repeat these corner points, so a
  // change to the shape has to be made in both places.
  auto outline = [&](cairo_t* cr) {
    cairo_move_to(cr, cx - tw, top);
    cairo_line_to(cr, cx + tw, top);
    cairo_line_to(cr, cx + w, girdle);
    cairo_line_to(cr, cx, bottom);
    cairo_line_to(cr, cx - w, girdle);
    cairo_close_path(cr);
  };
  art::dropShadow(img, outline, {0, 0, 0, 0.45}, 3, 0, 3);
  art::Context cr(img);
  // Fills one polygon at once in a flat colour. The points must be given in order round the edge,
  // since they are joined as listed and then closed.
  auto facet = [&](std::initializer_list<std::pair<double, double>> pts, const Rgba& c) {
    bool first = true;
    for (const auto& [x, y] : pts) {
      if (first) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
      first = false;
    }
    cairo_close_path(cr);
    art::setColour(cr, c);
    cairo_fill(cr);
  };
  // Three facets above the girdle and three below it fill the outline without gaps, sharing inner
  // corners at 0.6 of tw. At size 100 those corners are 13.2 pixels either side of the centre. The
  // left side is lighter than the right, as if lit from the upper left.
  facet({{cx - tw, top}, {cx + tw, top}, {cx + tw * 0.6, girdle}, {cx - tw * 0.6, girdle}}, light);
  facet({{cx - tw, top}, {cx - tw * 0.6, girdle}, {cx - w, girdle}}, art::mix(light, mid, 0.5));
  facet({{cx + tw, top}, {cx + w, girdle}, {cx + tw * 0.6, girdle}}, mid);
  facet({{cx - w, girdle}, {cx - tw * 0.6, girdle}, {cx, bottom}}, mid);
  facet({{cx - tw * 0.6, girdle}, {cx + tw * 0.6, girdle}, {cx, bottom}}, art::mix(mid, light, 0.3));
  facet({{cx + tw * 0.6, girdle}, {cx + w, girdle}, {cx, bottom}}, dark);
  // Stroked after the facets, so the dark line lies on top of their outer edges.
  outline(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 2.5);
  art::setColour(cr, art::shade(dark, 0.7));
  cairo_stroke(cr);
  art::starPath(cr, cx - tw * 0.4, top + s * 0.07, s * 0.07, s * 0.02, 4);
  art::setColour(cr, {1, 1, 1, 0.9});
  cairo_fill(cr);
  return img;
}

}  // namespace ui_art

namespace {

using ui_art::drawCoin;
using ui_art::drawGem;

// Here size is the side of the square picture and width the thickness of the gold band; the middle
// stays transparent.
art::Image goldFrame(const json& f) {
  const int s = num(f, "size");
  const double bw = f.at("width").get<double>(), r = f.at("radius").get<double>();
  const Rgba light = art::colourAt(f, "light"), mid = art::colourAt(f, "mid"), dark = art::colourAt(f, "dark");
  art::Image img(s, s);
  art::Context cr(img);
  // Both rectangles go into one path. Under the even-odd rule a point inside both is crossed twice
  // and stays empty, which cuts the opening; the default winding rule would fill it if both run
  // the same way round.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  art::roundedRect(cr, 2, 2, s - 4, s - 4, r);
  art::roundedRect(cr, 2 + bw, 2 + bw, s - 4 - 2 * bw, s - 4 - 2 * bw, r - bw * 0.6);
  // Built by hand because the gold runs corner to corner. The light colour returns at 0.55 to give
  // a second glint.
  cairo_pattern_t* gold = cairo_pattern_create_linear(0, 0, s, s);
  cairo_pattern_add_color_stop_rgba(gold, 0, light.r, light.g, light.b, 1);
  cairo_pattern_add_color_stop_rgba(gold, 0.35, mid.r, mid.g, mid.b, 1);
  cairo_pattern_add_color_stop_rgba(gold, 0.55, light.r, light.g, light.b, 1);
  cairo_pattern_add_color_stop_rgba(gold, 1, dark.r, dark.g, dark.b, 1);
  art::fillWith(cr, gold, true);
  cairo_set_line_width(cr, 2);
  art::setColour(cr, art::withAlpha(dark, 0.9));
  cairo_stroke(cr);
  return img;
}

// Drawn light so the game can tint it (green to red as time runs out) and fill it radially.
art::Image clockRing(const json& c) {
  const int s = num(c, "size");
  // r is the middle of the stroke, so the outer edge lies at s / 2 - 2, two pixels clear of the
  // picture. Size 128 and width 12 give r = 56 and an outer edge at 62 out of 64.
  const double w = c.at("width").get<double>(), r = s / 2.0 - w / 2 - 2;
  art::Image img(s, s);
  art::Context cr(img);
  cairo_arc(cr, s / 2.0, s / 2.0, r, 0, 2 * M_PI);
  cairo_set_line_width(cr, w);
  art::useSource(cr, art::verticalGradient(0, s, {{0, {1, 1, 1, 1}}, {1, {0.8, 0.83, 0.88, 1}}}));
  cairo_stroke(cr);
  // cairo_arc draws a line from the current point to its start. Beginning a new sub-path before
  // each circle keeps the two edge lines from being joined by a stray stroke.
  cairo_new_sub_path(cr);
  cairo_arc(cr, s / 2.0, s / 2.0, r - w / 2 + 1, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, s / 2.0, s / 2.0, r + w / 2 - 1, 0, 2 * M_PI);
  cairo_set_line_width(cr, 1.5);
  art::setColour(cr, {0.3, 0.35, 0.45, 0.6});
  cairo_stroke(cr);
  return img;
}

// The shot clock as a rounded square band just outside the square avatar it
// goes round, so none of it hides behind the picture's corners.
art::Image clockFrame(const json& c) {
  const int s = num(c, "size");
  const double w = c.at("width").get<double>(), radius = c.at("radius").get<double>();
  // Half the band plus 2 pixels, because the stroke is centred on the rectangle; the outer side of
  // the band then lies 2 pixels inside the picture.
  const double inset = w / 2 + 2;
  art::Image img(s, s);
  art::Context cr(img);
  art::roundedRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, radius);
  cairo_set_line_width(cr, w);
  art::useSource(cr, art::verticalGradient(0, s, {{0, {1, 1, 1, 1}}, {1, {0.8, 0.83, 0.88, 1}}}));
  cairo_stroke(cr);
  // A negative edge moves the line outwards and a positive one inwards, each staying 1 pixel
  // within the band. At width 12 the band covers 2 to 14 from the side, and the lines run at 3 and
  // 13.
  for (double edge : {-w / 2 + 1, w / 2 - 1}) {
    art::roundedRect(cr, inset + edge, inset + edge, s - 2 * (inset + edge), s - 2 * (inset + edge), radius + edge);
    cairo_set_line_width(cr, 1.5);
    art::setColour(cr, {0.3, 0.35, 0.45, 0.6});
    cairo_stroke(cr);
  }
  return img;
}

art::Image bubble(const json& b) {
  const int w = num(b, "width"), h = num(b, "height");
  const double r = b.at("radius").get<double>(), tail = b.at("tail").get<double>();
  art::Image img(w, h);
  // One outline, the tail part of the bottom edge, so fill and stroke have no seam.
  auto shape = [&](cairo_t* cr) {
    // The body stops 12 + tail above the foot of the picture, and the tail's tip reaches down to h
    // - 8. With h = 120 and tail = 18 the body ends at y = 90 and the tip is at 112.
    const double x0 = 6, y0 = 6, x1 = w - 6, y1 = h - 12 - tail;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
    // The outline runs clockwise, so the bottom edge is travelled from right to left and the
    // tail's right root comes first. The left root is fixed at x = 44, so a radius above 38 would
    // put the corner's start to the right of it and fold the line back.
    cairo_line_to(cr, 44 + tail * 1.4, y1);
    cairo_line_to(cr, 30, h - 8);
    cairo_line_to(cr, 44, y1);
    cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  };
  art::dropShadow(img, shape, {0, 0, 0, 0.4}, 3, 0, 2);
  art::Context cr(img);
  shape(cr);
  art::setColour(cr, art::colourAt(b, "edge"));
  cairo_set_line_width(cr, 3);
  // The fill follows the stroke and hides its inner half, so 1.5 of the 3 pixels remain as an edge
  // outside the bubble.
  cairo_stroke_preserve(cr);
  art::fillWith(cr, art::verticalGradient(6, h, {{0, art::colourAt(b, "fill")}, {1, {0.92, 0.94, 0.99, 1}}}));
  return img;
}

// The entry named by which is a list of three hex colours in the order light, middle, dark. Empty
// words leave the ribbon without lettering.
art::Image banner(const json& b, const char* which, bool stars, const std::string& words = {}) {
  const int w = num(b, "width"), h = num(b, "height");
  const auto& cols = b.at(which);
  const Rgba light = art::hex(cols.at(0).get<std::string>()), mid = art::hex(cols.at(1).get<std::string>()),
             dark = art::hex(cols.at(2).get<std::string>());
  art::Image img(w, h);
  // Starting the ribbon at 0.36 of the height leaves the space above it for the stars.
  const double top = h * 0.36, bottom = h * 0.9, inset = w * 0.1;
  auto ribbon = [&](cairo_t* cr) {
    cairo_move_to(cr, inset, top);
    // The control points are 0.12 h above the ends, but such a curve rises only three quarters of
    // that in the middle. At h = 200 the edge goes from y = 72 up to 54. The lower edge has the
    // same arch, so the ribbon keeps an even height.
    cairo_curve_to(cr, w * 0.35, top - h * 0.12, w * 0.65, top - h * 0.12, w - inset, top);
    cairo_line_to(cr, w - inset, bottom);
    cairo_curve_to(cr, w * 0.65, bottom - h * 0.12, w * 0.35, bottom - h * 0.12, inset, bottom);
    cairo_close_path(cr);
  };
  // Each tail starts 20 pixels inside the ribbon, which hides the joint, and hangs 0.1 h lower.
  // dir points towards the centre, so the notch is cut inwards: at w = 600 the left tail runs from
  // x = 80 to 8 with its notch at 38.
  auto tailPath = [&](cairo_t* cr, bool left) {
    const double x0 = left ? inset + 20 : w - inset - 20, x1 = left ? 8 : w - 8, dir = left ? 1 : -1;
    cairo_move_to(cr, x0, top + h * 0.1);
    cairo_line_to(cr, x1, top + h * 0.1);
    cairo_line_to(cr, x1 + dir * w * 0.05, (top + bottom) / 2 + h * 0.1);
    cairo_line_to(cr, x1, bottom + h * 0.1);
    cairo_line_to(cr, x0, bottom + h * 0.1);
    cairo_close_path(cr);
  };
  art::dropShadow(img, [&](cairo_t* cr) { ribbon(cr); tailPath(cr, true); tailPath(cr, false); }, {0, 0, 0, 0.5}, 5, 0, 5);
  art::Context cr(img);
  for (bool left : {true, false}) {
    tailPath(cr, left);
    art::fillWith(cr, art::verticalGradient(top, bottom + h * 0.1, {{0, mid}, {1, dark}}));
  }
  // The folds where the ribbon turns under into its tails.
  for (bool left : {true, false}) {
    // x + d is the inner end of the tail, so the 20 here must match the one in tailPath. Starting
    // at bottom - 1 lets the ribbon, painted next, overlap the fold and leave no gap.
    const double x = left ? inset : w - inset, d = left ? 20 : -20;
    cairo_move_to(cr, x, bottom - 1);
    cairo_line_to(cr, x + d, bottom + h * 0.1);
    cairo_line_to(cr, x + d, bottom - 1);
    cairo_close_path(cr);
    art::setColour(cr, art::shade(dark, 0.55));
    cairo_fill(cr);
  }
  ribbon(cr);
  art::fillWith(cr, art::verticalGradient(top - h * 0.1, bottom, {{0, light}, {0.55, mid}, {1, dark}}), true);
  cairo_set_line_width(cr, 3);
  art::setColour(cr, art::shade(dark, 0.7));
  cairo_stroke(cr);
  // Stitching along both long edges.
  const double in = h * 0.05;
  // Repeats the ribbon's two curves moved inwards by in, so a change to the arch above has to be
  // made here too.
  cairo_move_to(cr, inset + 12, top + in);
  cairo_curve_to(cr, w * 0.35, top - h * 0.12 + in, w * 0.65, top - h * 0.12 + in, w - inset - 12, top + in);
  cairo_move_to(cr, inset + 12, bottom - in);
  cairo_curve_to(cr, w * 0.35, bottom - h * 0.12 - in, w * 0.65, bottom - h * 0.12 - in, w - inset - 12, bottom - in);
  const double dash[] = {10, 7};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_width(cr, 2);
  art::setColour(cr, art::withAlpha(art::lighten(light, 0.4), 0.7));
  cairo_stroke(cr);
  // Without this reset the rims of the letters and the stars below would be dashed as well.
  cairo_set_dash(cr, nullptr, 0, 0);
  if (!words.empty()) {
    // white letters with a dark rim, big enough to read at a glance
    const double cy = (top + bottom) / 2 - h * 0.05, size = h * 0.3;
    cairo_new_path(cr);
    art::centredTextPath(cr, words, w / 2.0, cy + 3, size, true);
    art::setColour(cr, art::withAlpha(art::shade(dark, 0.4), 0.8));
    cairo_fill(cr);
    cairo_new_path(cr);
    // The rim is stroked first and the white fill then covers its inner half. The letters keep
    // their full weight, with 3 of the 6 pixels showing round them.
    art::centredTextPath(cr, words, w / 2.0, cy, size, true);
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    art::setColour(cr, art::shade(dark, 0.6));
    cairo_stroke_preserve(cr);
    art::setColour(cr, {1, 1, 1, 1});
    cairo_fill(cr);
  }
  if (stars) {
    for (int i = -1; i <= 1; ++i) {
      // Spacing and size follow the height, not the width. At h = 200 the middle star has radius
      // 32 at y = 34, and its neighbours have radius 24 at y = 48, 100 pixels to either side.
      const double sx = w / 2.0 + i * h * 0.5, sy = h * 0.17 + std::abs(i) * h * 0.07, sr = i == 0 ? h * 0.16 : h * 0.12;
      art::starPath(cr, sx, sy, sr, sr * 0.45, 5);
      art::setColour(cr, art::shade(dark, 0.6));
      cairo_set_line_width(cr, 3);
      cairo_stroke_preserve(cr);
      art::fillWith(cr, art::verticalGradient(sy - sr, sy + sr, {{0, {1, 1, 0.85, 1}}, {1, mid}}));
    }
  }
  return img;
}

// Only the colour key depends on gold. Both pictures share size and shape, so one can replace the
// other in place.
art::Image star(const json& s, bool gold) {
  const int size = num(s, "size");
  const double c = size / 2.0;
  art::Image img(size, size);
  art::Context cr(img);
  const Rgba col = art::colourAt(s, gold ? "gold" : "empty");
  art::starPath(cr, c, c + 2, c * 0.9, c * 0.42, 5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 3);
  art::setColour(cr, art::shade(col, 0.5));
  cairo_stroke_preserve(cr);
  art::fillWith(cr, art::verticalGradient(0, size, {{0, art::lighten(col, 0.35)}, {1, col}}));
  return img;
}

// The letter is both the key of the badge's colour in the settings and the text drawn on it.
art::Image rankBadge(const json& r, const std::string& letter) {
  const int s = num(r, "size");
  const double c = s / 2.0;
  const Rgba col = art::colourAt(r, letter.c_str());
  art::Image img(s, s);
  // The right side comes first and the left mirrors it: matching x factors add up to 1, such as
  // 0.88 with 0.12 and 0.7 with 0.3. Change them in pairs to keep the shield even.
  auto shield = [&](cairo_t* cr) {
    cairo_move_to(cr, c, s * 0.06);
    cairo_line_to(cr, s * 0.88, s * 0.22);
    cairo_curve_to(cr, s * 0.88, s * 0.62, s * 0.7, s * 0.84, c, s * 0.95);
    cairo_curve_to(cr, s * 0.3, s * 0.84, s * 0.12, s * 0.62, s * 0.12, s * 0.22);
    cairo_close_path(cr);
  };
  art::dropShadow(img, shield, {0, 0, 0, 0.45}, 2.5, 0, 2);
  art::Context cr(img);
  shield(cr);
  art::fillWith(cr, art::verticalGradient(0, s, {{0, art::lighten(col, 0.35)}, {1, art::shade(col, 0.7)}}), true);
  cairo_set_line_width(cr, 3);
  art::setColour(cr, {1, 1, 1, 0.85});
  cairo_stroke(cr);
  // The dark copy, shifted 1 right and 2 down, must come before the white letter to act as its
  // shadow.
  art::centredText(cr, letter, c + 1, s * 0.5 + 2, s * 0.5, true, {0, 0, 0, 0.35});
  art::centredText(cr, letter, c, s * 0.5, s * 0.5, true, {1, 1, 1, 1});
  return img;
}

// Full-screen menu backdrop: a deep radial gradient with soft diagonal light
// bands, dithered so the gradient shows no steps.
art::Image menuBackground(const json& b) {
  const int w = num(b, "width"), h = num(b, "height");
  const Rgba centre = art::colourAt(b, "centre"), edge = art::colourAt(b, "edge"), glow = art::colourAt(b, "glow");
  art::Image img(w, h);
  img.fill([&](int x, int y) {
    // The centre lies a little above the middle, at 0.42 of the height. The distance is about 0.83
    // at the left and right edges beside it and would be about 1.14 in the bottom corners, which
    // is why it is capped at 1. The cap also keeps 1 - r below from going negative.
    const double dx = (x - w * 0.5) / (w * 0.6), dy = (y - h * 0.42) / (h * 0.75);
    const double r = std::min(1.0, std::sqrt(dx * dx + dy * dy));
    Rgba c = art::mix(centre, edge, std::pow(r, 1.3));
    // The wave depends on x + 0.6 y, so its bands slant, and along x it repeats about every 880
    // pixels. The sixth power below thins them: half height, 0.5, drops to about 0.016. The glow
    // adds at most 5 percent and fades out where r reaches 1.
    const double band = 0.5 + 0.5 * std::sin((x + y * 0.6) / 140.0);
    c = art::mix(c, glow, 0.05 * std::pow(band, 6.0) * (1 - r));
    // Ordered (Bayer) dither: hides banding and, unlike noise, compresses well.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The offset runs from -0.47 to about +0.47 of one 8-bit step, so it can tip a value lying
    // between two levels but does not push an exact level to the next when rounded. All three
    // channels get the same offset, which avoids coloured specks.
    const double dither = (bayer[y % 4][x % 4] / 16.0 - 0.47) / 255.0;
    return Rgba{c.r + dither, c.g + dither, c.b + dither, 1};
  });
  return img;
}

// The game's name as the menu shows it: the name in brass letters with a dark
// rim over a soft shadow, and a line beneath it saying what game it is, in
// cloth-green capitals between two short brass rules.
art::Image titleArt(const json& t, std::string name) {
  // set in capitals, as the menu's other headings are
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int w = num(t, "width"), h = num(t, "height");
  const Rgba light = art::colourAt(t, "light"), mid = art::colourAt(t, "mid"), dark = art::colourAt(t, "dark"),
             rim = art::colourAt(t, "rim"), cloth = art::colourAt(t, "cloth");
  const std::string tagline = t.at("tagline").get<std::string>();
  art::Image img(w, h);
  // the largest bold size at which the name fills the width
  double size = h * 0.62;
  {
    // This context only measures. Its own block ends it before the shadow and the lettering are
    // drawn on the same image.
    art::Context probe(img);
    cairo_select_font_face(probe, "Inter", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(probe, size);
    cairo_text_extents_t ext;
    cairo_text_extents(probe, name.c_str(), &ext);
    const double room = w * 0.94;
    // Text width grows practically in step with font size, so one scaling is enough: with 752
    // pixels of room, a name 940 wide at size 100 goes down to 80. The size is never raised, and
    // an empty name skips the division. The fit holds only while centredTextPath uses the same
    // face as this probe.
    if (ext.width > room) size *= room / ext.width;
  }
  const double nameY = h * 0.38, tagY = h * 0.85, tagSize = h * 0.17;
  auto nameShape = [&](cairo_t* cr) { art::centredTextPath(cr, name, w / 2.0, nameY, size, true); };
  art::dropShadow(img, nameShape, {0, 0, 0, 0.6}, h * 0.025, 0, h * 0.02);
  art::Context cr(img);
  cairo_new_path(cr);
  nameShape(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, h * 0.035);
  art::setColour(cr, rim);
  cairo_stroke_preserve(cr);
  // The gradient follows the fitted size rather than the picture's height, so a long name set
  // smaller still shows the full run of colours.
  const double top = nameY - size * 0.4, bottom = nameY + size * 0.4;
  // The stops at 0.5 and 0.56 lie close together, which makes a quick drop in brightness across
  // the middle of the letters, like a reflection in metal.
  art::fillWith(cr, art::verticalGradient(top, bottom, {{0, light}, {0.5, mid}, {0.56, art::shade(mid, 0.85)}, {1, dark}}));
  // the line beneath: what game this is
  cairo_select_font_face(cr, "Inter", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, tagSize);
  cairo_text_extents_t tag;
  cairo_text_extents(cr, tagline.c_str(), &tag);
  const double gap = h * 0.06, rule = w * 0.12;
  for (int side : {-1, 1}) {
    // side mirrors the rule about the centre. With w = 800, h = 200 and a tagline 300 wide, the
    // right rule runs from x = 562 to 658. The tagline is not shrunk to fit, so beyond roughly
    // 0.76 w - 0.12 h, here 584, the rules would run off the picture.
    const double x0 = w / 2.0 + side * (tag.width / 2 + gap), x1 = x0 + side * rule;
    cairo_move_to(cr, x0, tagY);
    cairo_line_to(cr, x1, tagY);
  }
  cairo_set_line_width(cr, h * 0.018);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  art::setColour(cr, mid);
  cairo_stroke(cr);
  // Clears the path so that the tagline's rim and fill work on its letters alone.
  cairo_new_path(cr);
  art::centredTextPath(cr, tagline, w / 2.0, tagY, tagSize, true);
  cairo_set_line_width(cr, h * 0.009);
  art::setColour(cr, rim);
  cairo_stroke_preserve(cr);
  art::setColour(cr, cloth);
  cairo_fill(cr);
  return img;
}

// Sizes, colours and words come from the data document, apart from the product name and the fixed
// 96 of the round buttons. Each lookup uses at, so a missing entry throws instead of yielding a
// default picture.
void generate(art::Job& job) {
  const auto d = job.document("data");
  // the game's name comes from the application's own settings
  job.save(titleArt(d.at("title"), job.document("app-config").at("productName").get<std::string>()),
           "textures/title_logo.png");
  job.save(panel(d.at("panel")), "textures/ui_panel.png");
  job.save(popup(d.at("popup")), "textures/ui_popup_frame.png");
  const auto& b = d.at("buttons");
  // Each kind is both a settings key and part of the file name. The normal and pressed pictures
  // have equal dimensions, so swapping them does not shift the layout.
  for (const char* kind : {"primary", "secondary", "danger", "gold", "bubble"}) {
    job.save(pill(num(b, "width"), num(b, "height"), b.at(kind), false, false), fmt::format("textures/ui_button_{}.png", kind));
    job.save(pill(num(b, "width"), num(b, "height"), b.at(kind), true, false), fmt::format("textures/ui_button_{}_pressed.png", kind));
  }
  job.save(roundButton(96, b.at("close"), true), "textures/ui_button_close.png");
  job.save(roundButton(96, b.at("back"), false), "textures/ui_button_back.png");
  const int iconSize = num(d, "iconSize");
  const Rgba outline = art::colourAt(d, "iconOutline");
  // The name list ends with a null pointer, which stops the loop. Each name in it needs a colour
  // of its own under icons.
  for (const char* const* n = ui_art::iconNames(); *n; ++n)
    job.save(ui_art::drawIcon(*n, iconSize, art::colourAt(d.at("icons"), *n), outline), fmt::format("textures/icon_{}.png", *n));
  job.save(drawCoin(d.at("coin")), "textures/coin.png");
  job.save(drawGem(d.at("gem")), "textures/gem.png");
  job.save(goldFrame(d.at("goldFrame")), "textures/gold_frame.png");
  job.save(clockRing(d.at("clockRing")), "textures/clock_ring.png");
  job.save(clockFrame(d.at("clockFrame")), "textures/clock_frame.png");
  job.save(bubble(d.at("bubble")), "textures/message_bubble.png");
  job.save(banner(d.at("banner"), "win", true), "textures/result_banner_win.png");
  job.save(banner(d.at("banner"), "lose", false), "textures/result_banner_lose.png");
  // the match's result banner carries its words
  const auto& words = d.at("banner").at("words");
  // Uses the same colours and shape as the plain banners above; only the words differ.
  job.save(banner(d.at("banner"), "win", true, words.at("win").get<std::string>()), "textures/match_result_win.png");
  job.save(banner(d.at("banner"), "lose", false, words.at("lose").get<std::string>()), "textures/match_result_lose.png");
  job.save(star(d.at("star"), true), "textures/star_gold.png");
  job.save(star(d.at("star"), false), "textures/star_empty.png");
  for (const char* rank : {"C", "B", "A", "S"}) job.save(rankBadge(d.at("ranks"), rank), fmt::format("textures/rank_{}.png", rank));
  ui_art::drawWheel(job, d);
  const auto& chests = d.at("chests");
  // The three chests are one icon drawn in different colours, at the chests' own size rather than
  // iconSize.
  for (const char* kind : {"rare", "epic", "legendary"})
    job.save(ui_art::drawIcon("chest", chests.at("size").get<int>(), art::colourAt(chests, kind), outline), fmt::format("textures/chest_{}.png", kind));
  ui_art::drawRewards(job, d);
  job.save(menuBackground(d.at("menuBackground")), "textures/menu_background.png");
}

}  // namespace

int main(int argc, char** argv) { return art::runGenerator("ui_art", argc, argv, generate); }
