#pragma once
// Easing curves: how a tween's progress (0..1 of its duration) maps to the
// share of the way from its start value to its end value.
//
// Every curve starts at exactly 0 and ends at exactly 1; back and elastic
// curves overshoot in between.

#include <optional>
#include <string_view>

namespace rt {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

/// The tween facility's default for property tweens.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// The curve's value at progress t (t is clamped to 0..1).
float evaluate(Ease ease, float t);

/// The curve named as documents write it: "linear", "inQuad", "outBack",
/// "inOutBounce"... (case-insensitive); nothing for an unknown name.
std::optional<Ease> easeFromName(std::string_view name);
/// The document name of the curve ("outBack").
std::string_view easeName(Ease ease);

}  // namespace rt
