#include "artkit/draw.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

void setColour(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    const double a = rotation - M_PI / 2 + i * M_PI / points;
    const double r = (i % 2 == 0) ? outer : inner;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

cairo_pattern_t* verticalGradient(double y0, double y1, std::initializer_list<std::pair<double, Rgba>> stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  for (const auto& [t, c] : stops) cairo_pattern_add_color_stop_rgba(p, t, c.r, c.g, c.b, c.a);
  return p;
}

cairo_pattern_t* radialGradient(double cx, double cy, double r0, double r1,
                                std::initializer_list<std::pair<double, Rgba>> stops) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
  for (const auto& [t, c] : stops) cairo_pattern_add_color_stop_rgba(p, t, c.r, c.g, c.b, c.a);
  return p;
}

void useSource(cairo_t* cr, cairo_pattern_t* pattern) {
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

void fillWith(cairo_t* cr, cairo_pattern_t* pattern, bool preserve) {
  cairo_set_source(cr, pattern);
  if (preserve)
    cairo_fill_preserve(cr);
  else
    cairo_fill(cr);
  cairo_pattern_destroy(pattern);
}

void dropShadow(Image& target, const std::function<void(cairo_t*)>& shape, const Rgba& colour, double sigma,
                double dx, double dy) {
  Image layer(target.width(), target.height());
  {
    Context cr(layer);
    cairo_translate(cr, dx, dy);
    shape(cr);
    setColour(cr, colour);
    cairo_fill(cr);
  }
  layer.blur(sigma);
  Context cr(target);
  cairo_set_source_surface(cr, layer.surface(), 0, 0);
  cairo_paint(cr);
}

void centredTextPath(cairo_t* cr, std::string_view text, double cx, double cy, double size, bool bold) {
  const std::string s(text);
  cairo_select_font_face(cr, "Inter", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, s.c_str(), &ext);
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_text_path(cr, s.c_str());
}

void centredText(cairo_t* cr, std::string_view text, double cx, double cy, double size, bool bold, const Rgba& colour) {
  cairo_new_path(cr);
  centredTextPath(cr, text, cx, cy, size, bold);
  setColour(cr, colour);
  cairo_fill(cr);
}

}  // namespace art
