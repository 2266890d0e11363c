#pragma once
// Colours as the generators use them: straight (not premultiplied) RGBA in 0..1.

#include <algorithm>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace art {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

/// Parses "#rrggbb" or "#rrggbbaa"; throws std::invalid_argument on anything else.
Rgba hex(std::string_view text);

/// Reads a colour from a JSON string ("#rrggbb") at `key`; throws with the key's name when absent or bad.
Rgba colourAt(const nlohmann::json& doc, std::string_view key);

inline double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

inline Rgba mix(const Rgba& a, const Rgba& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

/// Multiplies the colour channels (not alpha) by k.
inline Rgba shade(const Rgba& c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

inline Rgba withAlpha(const Rgba& c, double a) { return {c.r, c.g, c.b, a}; }

/// Moves the colour towards white by t (0 keeps it, 1 is white).
inline Rgba lighten(const Rgba& c, double t) { return mix(c, {1, 1, 1, c.a}, t); }

inline Rgba clamped(const Rgba& c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }

/// Perceived brightness (Rec. 709 weights) of the colour channels.
inline double luma(const Rgba& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

}  // namespace art
