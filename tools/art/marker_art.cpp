// Markers drawn on the table: the balls' contact shadow and highlight ring,
// the ghost ball, the wrong-ball mark, the ball-in-hand marker, the called
// pocket marker and button, and the magnifier frame.

#include <cmath>
#include <functional>

#include "artkit/draw.h"
#include "artkit/job.h"

namespace {

using art::Rgba;

// Draws a hard black disc and then blurs it. The picture must be larger than the disc by the
// blur's reach, or the soft edge is cut off at the border.
art::Image ballShadow(const nlohmann::json& s) {
  const int size = s.at("size").get<int>();
  art::Image img(size, size);
  {
    art::Context cr(img);
    cairo_arc(cr, size / 2.0, size / 2.0, s.at("radius").get<double>(), 0, 2 * M_PI);
    art::setColour(cr, {0, 0, 0, s.at("alpha").get<double>()});
    cairo_fill(cr);
  }
  // Comes after the inner block so that the context is gone and the disc is finished before its
  // pixels are softened.
  img.blur(s.at("sigma").get<double>());
  return img;
}

// Serves two markers: with glow it lays a coloured halo under the ring and reads the "glow" entry;
// without it, it adds a faint disc and a dark outline instead, and "glow" isn't needed.
art::Image ring(const nlohmann::json& s, bool glow) {
  const int size = s.at("size").get<int>();
  const double r = s.at("radius").get<double>(), w = s.at("width").get<double>(), c = size / 2.0;
  art::Image img(size, size);
  if (glow) {
    art::dropShadow(
        img, [&](cairo_t* cr) {
          cairo_arc(cr, c, c, r + w * 0.5, 0, 2 * M_PI);
          // The inner arc runs backwards, so under cairo's default winding rule it cuts a hole and
          // only a band casts the glow. With r = 60 and w = 6 the band goes from 51 to 63.
          cairo_arc_negative(cr, c, c, r - w * 1.5, 2 * M_PI, 0);
        },
        art::colourAt(s, "glow"), 3.0, 0, 0);
  }
  art::Context cr(img);
  if (!glow) {
    // The ghost ball: a faint disc inside the outline.
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    art::setColour(cr, {1, 1, 1, 0.14});
    cairo_fill(cr);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    // 2 px wider than the coloured stroke drawn over it later, so 1 px of dark shows on either
    // side.
    cairo_set_line_width(cr, w + 2);
    art::setColour(cr, {0, 0, 0, 0.35});
    cairo_stroke(cr);
  }
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  cairo_set_line_width(cr, w);
  art::setColour(cr, art::colourAt(s, "colour"));
  cairo_stroke(cr);
  return img;
}

art::Image wrongBall(const nlohmann::json& s) {
  const int size = s.at("size").get<int>();
  const double c = size / 2.0, r = size * 0.40;
  const Rgba red = art::colourAt(s, "colour");
  art::Image img(size, size);
  // Only builds the path. Stroking clears it, so sign() is called again for the second colour.
  auto sign = [&](cairo_t* cr) {
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    // Puts both ends of the slash on the circle. With size 128, r is 51.2 and d is 36.2, so it
    // goes from 27.8 to 100.2 on both axes.
    const double d = r * std::cos(M_PI / 4);
    cairo_move_to(cr, c - d, c - d);
    cairo_line_to(cr, c + d, c + d);
  };
  art::Context cr(img);
  // White under-stroke keeps the mark readable on red and dark balls.
  sign(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 17);
  art::setColour(cr, {1, 1, 1, 0.95});
  cairo_stroke(cr);
  sign(cr);
  // 7 px narrower than the white stroke, which leaves a white border of 3.5 px on either side. The
  // round caps set above still apply.
  cairo_set_line_width(cr, 10);
  art::setColour(cr, red);
  cairo_stroke(cr);
  return img;
}

// Adds overlapping rounded shapes to the path without painting them, so hand() can use it for the
// shadow as well as the drawing.
void handPath(cairo_t* cr, double s) {
  // An open right hand, palm to the viewer, fingers up; s is the picture size.
  const double fw = s * 0.105;
  // Each pair is a finger's centre x and top y as fractions of s. All fingers are 0.42 s long, so
  // even the highest ends at 0.57 s, well below the palm's top at 0.45 s, and no gap opens between
  // them.
  const double fingers[4][2] = {{0.30, 0.24}, {0.42, 0.15}, {0.54, 0.17}, {0.66, 0.27}};
  for (const auto& f : fingers) art::roundedRect(cr, s * f[0] - fw / 2, s * f[1], fw, s * 0.42, fw / 2);
  art::roundedRect(cr, s * 0.245, s * 0.45, s * 0.47, s * 0.40, s * 0.16);
  // The turn must apply to the thumb alone. It is about 45 degrees clockwise around the thumb's
  // base, so the thumb points up and to the right. Points already in the path are not moved.
  cairo_save(cr);
  cairo_translate(cr, s * 0.66, s * 0.70);
  cairo_rotate(cr, 0.78);
  art::roundedRect(cr, -fw * 0.55, -s * 0.30, fw * 1.1, s * 0.34, fw * 0.55);
  cairo_restore(cr);
}

art::Image hand(const nlohmann::json& s) {
  const int size = s.at("size").get<int>();
  art::Image img(size, size);
  art::dropShadow(img, [&](cairo_t* cr) { handPath(cr, size); }, {0, 0, 0, 0.55}, 3.0, 1.5, 3.0);
  art::Context cr(img);
  // With the winding rule the overlaps of fingers, palm and thumb fill as one shape; the even-odd
  // rule would leave holes there.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  handPath(cr, size);
  cairo_set_line_width(cr, 5);
  art::setColour(cr, art::colourAt(s, "outline"));
  // Stroked before the fill on purpose: the fill then covers the inner half of the line and the
  // seams where the parts overlap, leaving a clean outline of 2.5 px around the whole hand. The
  // path is preserved for that fill.
  cairo_stroke_preserve(cr);
  art::fillWith(cr, art::verticalGradient(size * 0.1, size * 0.9, {{0, {1, 1, 1, 1}}, {1, {0.86, 0.89, 0.94, 1}}}));
  return img;
}

art::Image callPocketMarker(const nlohmann::json& s) {
  const int size = s.at("size").get<int>();
  const double c = size / 2.0;
  const Rgba gold = art::colourAt(s, "colour");
  art::Image img(size, size);
  auto target = [&](cairo_t* cr) {
    cairo_arc(cr, c, c, size * 0.36, 0, 2 * M_PI);
    // Without a new sub-path, cairo would join the big ring to the small circle with a straight
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, c, c, size * 0.08, 0, 2 * M_PI);
    for (int i = 0; i < 4; ++i) {
      // Quarter turns, with y pointing down: i = 1 gives the lower tick. At size 128 it goes from
      // 28 to 60 px from the centre and crosses the ring at 46.
      const double a = i * M_PI / 2;
      cairo_move_to(cr, c + std::cos(a) * size * 0.22, c + std::sin(a) * size * 0.22);
      cairo_line_to(cr, c + std::cos(a) * size * 0.47, c + std::sin(a) * size * 0.47);
    }
  };
  art::Context cr(img);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  target(cr);
  // The dark pass is 5 px wider than the gold one, so a 2.5 px border sets the marker off from the
  // cloth.
  cairo_set_line_width(cr, 11);
  art::setColour(cr, {0, 0, 0, 0.45});
  cairo_stroke(cr);
  target(cr);
  cairo_set_line_width(cr, 6);
  art::setColour(cr, gold);
  cairo_stroke(cr);
  cairo_arc(cr, c, c, size * 0.08, 0, 2 * M_PI);
  art::setColour(cr, gold);
  cairo_fill(cr);
  return img;
}

art::Image callPocketButton(const nlohmann::json& s) {
  const int size = s.at("size").get<int>();
  const double c = size / 2.0, r = size * 0.40;
  art::Image img(size, size);
  art::dropShadow(img, [&](cairo_t* cr) { cairo_arc(cr, c, c, r, 0, 2 * M_PI); }, {0, 0, 0, 0.5}, 3, 0, 2);
  art::Context cr(img);
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  // Mostly transparent, so what lies under the button shows through. The path is needed again for
  // the rim stroke below.
  art::fillWith(cr, art::radialGradient(c, c - r * 0.3, 0, r * 1.2, {{0, {1, 1, 1, 0.55}}, {1, {1, 1, 1, 0.18}}}), true);
  cairo_set_line_width(cr, 4);
  art::setColour(cr, art::colourAt(s, "button"));
  cairo_stroke(cr);
  // A downward chevron: "put it here".
  cairo_move_to(cr, c - r * 0.42, c - r * 0.18);
  // The point of the chevron. With size 100, r is 40, so the arms start 7.2 px above the centre
  // and meet 11.2 px below it.
  cairo_line_to(cr, c, c + r * 0.28);
  cairo_line_to(cr, c + r * 0.42, c - r * 0.18);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 8);
  art::setColour(cr, {1, 1, 1, 1});
  cairo_stroke(cr);
  return img;
}

art::Image magnifierFrame(const nlohmann::json& s) {
  const int size = s.at("size").get<int>();
  const double c = size / 2.0, r = size * 0.42;
  const Rgba light = art::colourAt(s, "frame"), dark = art::colourAt(s, "frameDark");
  art::Image img(size, size);
  art::dropShadow(img, [&](cairo_t* cr) {
        cairo_arc(cr, c, c, r + 6, 0, 2 * M_PI);
        // Drawn backwards to cut the lens opening out of the shadow; otherwise the shadow would
        // darken what is seen through the glass.
        cairo_arc_negative(cr, c, c, r - 6, 2 * M_PI, 0);
      }, {0, 0, 0, 0.6}, 4, 0, 3);
  art::Context cr(img);
  // Metal bezel: light at the top left, dark at the bottom right.
  cairo_arc(cr, c, c, r + 6, 0, 2 * M_PI);
  cairo_arc_negative(cr, c, c, r - 6, 2 * M_PI, 0);
  // Runs corner to corner of the square around the ring. The ring itself touches only the middle
  // part: its upper left point lies at about 15% and its lower right one at about 85%, so the pure
  // end colours don't appear on it.
  cairo_pattern_t* metal = cairo_pattern_create_linear(c - r, c - r, c + r, c + r);
  cairo_pattern_add_color_stop_rgba(metal, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(metal, 0.4, light.r, light.g, light.b, 1);
  cairo_pattern_add_color_stop_rgba(metal, 1, dark.r, dark.g, dark.b, 1);
  art::fillWith(cr, metal);
  // A thin dark line on the inner rim separates the metal from the glass.
  cairo_arc(cr, c, c, r - 6, 0, 2 * M_PI);
  cairo_set_line_width(cr, 1.5);
  art::setColour(cr, {0, 0, 0, 0.6});
  cairo_stroke(cr);
  // Glass: a faint sheen and a reflection arc.
  cairo_arc(cr, c, c, r - 6, 0, 2 * M_PI);
  art::fillWith(cr, art::radialGradient(c - r * 0.35, c - r * 0.4, 0, r * 1.3, {{0, {1, 1, 1, 0.22}}, {0.5, {1, 1, 1, 0.04}}, {1, {1, 1, 1, 0.0}}}));
  // With y pointing down, 1.05 pi to 1.45 pi is 189 to 261 degrees, the upper left of the glass,
  // on the same side as the bezel's light.
  cairo_arc(cr, c, c, r - 14, M_PI * 1.05, M_PI * 1.45);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 5);
  art::setColour(cr, {1, 1, 1, 0.5});
  cairo_stroke(cr);
  return img;
}

// The ball-return trough, upright: a dark rounded channel between two
// polished rails, lit from the left, at the table's scale (131 px per unit).
art::Image returnRail(const nlohmann::json& s) {
  const int w = s.at("width").get<int>(), h = s.at("height").get<int>();
  const Rgba channel = art::colourAt(s, "channel"), edge = art::colourAt(s, "edge");
  art::Image img(w, h);
  auto outline = [&](cairo_t* cr) { art::roundedRect(cr, 4, 4, w - 8, h - 8, (w - 8) / 2.0); };
  art::dropShadow(img, outline, {0, 0, 0, 0.6}, 4, 2, 3);
  art::Context cr(img);
  outline(cr);
  // The narrow white stop near the left edge is the glint on the left rail; the right rail gets
  // only the plain edge colour. The middle stops are mostly covered by the trough.
  cairo_pattern_t* metal = cairo_pattern_create_linear(4, 0, w - 4, 0);
  cairo_pattern_add_color_stop_rgba(metal, 0, edge.r, edge.g, edge.b, 1);
  cairo_pattern_add_color_stop_rgba(metal, 0.12, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(metal, 0.25, edge.r * 0.6, edge.g * 0.6, edge.b * 0.6, 1);
  cairo_pattern_add_color_stop_rgba(metal, 0.75, edge.r * 0.5, edge.g * 0.5, edge.b * 0.5, 1);
  cairo_pattern_add_color_stop_rgba(metal, 0.9, edge.r, edge.g, edge.b, 1);
  cairo_pattern_add_color_stop_rgba(metal, 1, edge.r * 0.4, edge.g * 0.4, edge.b * 0.4, 1);
  art::fillWith(cr, metal);
  // The visible rail on each side is this wide less the 4 px margin. With w = 100 the channel
  // starts at 16 and is 68 wide.
  const double inset = w * 0.16;
  art::roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, (w - 2 * inset) / 2.0);
  cairo_pattern_t* trough = cairo_pattern_create_linear(inset, 0, w - inset, 0);
  cairo_pattern_add_color_stop_rgba(trough, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(trough, 0.45, channel.r, channel.g, channel.b, 1);
  // The brightest stop lies to the right because, with light from the left, the far wall of a
  // hollow catches it. Cairo clamps components above 1, so a bright channel colour loses its hue
  // here: 0.5 and 0.6 both end at 1.
  cairo_pattern_add_color_stop_rgba(trough, 0.8, channel.r * 2.2, channel.g * 2.2, channel.b * 2.2, 1);
  cairo_pattern_add_color_stop_rgba(trough, 1, 0, 0, 0, 1);
  art::fillWith(cr, trough);
  return img;
}

// Each drawing function gets just its own section of the data. The pocket marker and its button
// share "callPocket", so a change to its size affects both pictures.
void generate(art::Job& job) {
  const auto d = job.document("data");
  job.save(ballShadow(d.at("shadow")), "textures/ball_shadow.png");
  job.save(ring(d.at("highlightRing"), true), "textures/highlight_ring.png");
  job.save(ring(d.at("ghostRing"), false), "textures/ghost_ball_ring.png");
  job.save(wrongBall(d.at("wrongBall")), "textures/wrong_ball_marker.png");
  job.save(hand(d.at("hand")), "textures/hand_marker.png");
  job.save(callPocketMarker(d.at("callPocket")), "textures/call_pocket_marker.png");
  job.save(callPocketButton(d.at("callPocket")), "textures/call_pocket_button.png");
  job.save(magnifierFrame(d.at("magnifier")), "textures/magnifier_frame.png");
  job.save(returnRail(d.at("returnRail")), "textures/return_rail.png");
}

}  // namespace

int main(int argc, char** argv) { return art::runGenerator("marker_art", argc, argv, generate); }
