/*
 * Computes the paint colour of a ball at a given point of its unit sphere. The constructor reads
 * colours and sizes once and renders the number into a flat glyph picture, so albedo() can run for
 * many samples without any text drawing. albedo() layers the base, the stripe and then either the
 * cue ball's dots or two number circles, which numberCircle() returns with an alpha to blend by.
 * Circle and dot radii are angles in radians, while the stripe's half height is a distance along
 * y.
 */
#include "ball_surface.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "artkit/draw.h"

namespace ball_art {

namespace {

constexpr int kGlyphSize = 256;

// The number as it sits inside its circle, drawn flat on the tangent plane.
art::Image drawGlyph(int number, double heightFraction, const art::Rgba& ink) {
  art::Image img(kGlyphSize, kGlyphSize);
  // Nothing is drawn for the cue ball: albedo() returns before it would sample this picture.
  if (number <= 0) return img;
  art::Context cr(img);
  const std::string text = std::to_string(number);
  const double size = kGlyphSize * heightFraction * 1.36;
  cairo_select_font_face(cr, "Inter", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  // Two digits are squeezed a little so they stay inside the circle.
  const double maxWidth = kGlyphSize * 0.74;
  const double squeeze = ext.width > maxWidth ? maxWidth / ext.width : 1.0;
  const bool underline = number == 6 || number == 9;
  const double shift = underline ? -kGlyphSize * 0.035 : 0.0;
  cairo_translate(cr, kGlyphSize / 2.0, kGlyphSize / 2.0 + shift);
  cairo_scale(cr, squeeze, 1.0);
  // Taking off the bearings centres the inked box, not the text origin, on the middle set by the
  // translate above.
  cairo_move_to(cr, -ext.width / 2 - ext.x_bearing, -ext.height / 2 - ext.y_bearing);
  cairo_text_path(cr, text.c_str());
  art::setColour(cr, ink);
  cairo_fill(cr);
  if (underline) {
    // 6 and 9 are told apart by a bar under the digit, as on real balls.
    const double w = ext.width * 0.78;
    art::roundedRect(cr, -w / 2, ext.height / 2 + kGlyphSize * 0.035, w, kGlyphSize * 0.05, kGlyphSize * 0.02);
    cairo_fill(cr);
  }
  return img;
}

// Weight 1 inside an edge, 0 outside, with a linear ramp as wide as width. With width 0.012,
// distance -0.006 gives 1, 0 gives 0.5 and 0.006 gives 0.
double smoothEdge(double distance, double width) { return std::clamp(0.5 - distance / width, 0.0, 1.0); }

}  // namespace

BallSurface::BallSurface(int number, const nlohmann::json& t)
    : number_(number),
      white_(art::colourAt(t, "white")),
      ink_(art::colourAt(t, "ink")),
      dot_(art::colourAt(t, "cueDot")),
      stripe_(number >= 9),
      bandHalf_(t.at("stripeHalfHeight").get<double>()),
      circleRadius_(t.at("numberCircleRadius").get<double>()),
      dotRadius_(t.at("cueDotRadius").get<double>()),
      glyph_(drawGlyph(number, t.at("numberHeight").get<double>(), art::colourAt(t, "ink"))) {
  // Stripes share the colours of the solids: 9 looks up "1" and 15 looks up "7".
  base_ = number == 0 ? white_ : art::colourAt(t.at("colours"), std::to_string(number >= 9 ? number - 8 : number));
}

art::Rgba BallSurface::numberCircle(art::Vec3 p, art::Vec3 centre, art::Vec3 east, art::Vec3 north) const {
  // Rounding can push the dot product just past 1, where acos would return NaN, hence the clamp.
  const double angle = std::acos(std::clamp(art::dot(p, centre), -1.0, 1.0));
  if (angle > circleRadius_) return {0, 0, 0, 0};
  // A point on the circle's rim lies sin(radius) away from the axis, so a and b run from -1 to 1
  // across the glyph picture.
  const double extent = std::sin(circleRadius_);
  const double a = art::dot(p, east) / extent, b = art::dot(p, north) / extent;
  const art::Rgba g = glyph_.sample((a + 1) / 2 * kGlyphSize, (1 - b) / 2 * kGlyphSize);
  art::Rgba c = art::mix(white_, ink_, g.a);
  c.a = smoothEdge(angle - circleRadius_, 0.012);
  return c;
}

art::Rgba BallSurface::albedo(art::Vec3 p) const {
  art::Rgba c = base_;
  if (stripe_) c = art::mix(white_, base_, smoothEdge(std::abs(p.y) - bandHalf_, 0.012));
  if (number_ == 0) {
    const art::Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& axis : axes) {
      const double angle = std::acos(std::clamp(art::dot(p, axis), -1.0, 1.0));
      c = art::mix(c, dot_, smoothEdge(angle - dotRadius_, 0.012));
    }
    c.a = 1;
    return c;
  }
  const art::Rgba front = numberCircle(p, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
  // East is -x here because a viewer behind the ball has -x on the right; with +x the number would
  // be mirrored.
  const art::Rgba back = numberCircle(p, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0});
  c = art::mix(c, front, front.a);
  c = art::mix(c, back, back.a);
  c.a = 1;
  return c;
}

}  // namespace ball_art
