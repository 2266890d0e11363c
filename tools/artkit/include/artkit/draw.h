#pragma once
// Path and paint helpers shared by the picture generators.

#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "artkit/colour.h"
#include "artkit/image.h"

namespace art {

void setColour(cairo_t* cr, const Rgba& c);

/// Adds a rounded rectangle path (radius clamped to half the shorter side).
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

/// Adds a closed star path with `points` tips around (cx, cy).
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);

/// Vertical linear gradient from `top` at y0 to `bottom` at y1; the caller owns the pattern.
cairo_pattern_t* verticalGradient(double y0, double y1, std::initializer_list<std::pair<double, Rgba>> stops);
cairo_pattern_t* radialGradient(double cx, double cy, double r0, double r1,
                                std::initializer_list<std::pair<double, Rgba>> stops);

/// Makes the pattern the source and drops the caller's reference to it.
void useSource(cairo_t* cr, cairo_pattern_t* pattern);

/// Fills the current path with a pattern and destroys the pattern.
void fillWith(cairo_t* cr, cairo_pattern_t* pattern, bool preserve = false);

/// Draws `shape` (a function that adds a path) as a soft shadow: filled with
/// `colour`, blurred by sigma, offset by (dx, dy), composited onto `target`.
void dropShadow(Image& target, const std::function<void(cairo_t*)>& shape, const Rgba& colour, double sigma,
                double dx, double dy);

/// Draws text centred on (cx, cy) in the UI face (Inter), bold or regular, at `size` pixels.
void centredText(cairo_t* cr, std::string_view text, double cx, double cy, double size, bool bold, const Rgba& colour);

/// Adds the text outline as a path centred on (cx, cy) (for strokes and gradient fills).
void centredTextPath(cairo_t* cr, std::string_view text, double cx, double cy, double size, bool bold);

}  // namespace art
