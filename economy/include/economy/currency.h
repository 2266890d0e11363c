#pragma once
// The two currencies and the notifications that keep every balance text
// current. Each producer of a balance change (wheel, daily reward, gift,
// shop item) owns its own static GoldNotification / GemNotification and
// raises it with the new balance after writing it to the profile.

#include <cstdint>
#include <string>

#include "core/notification.h"

namespace rt {
class GameObject;
class Text;
}  // namespace rt

enum class NameCurrency : std::int32_t { GOLD = 0, GEM = 1 };

using GoldNotification = Notification<std::uint64_t>;
using GemNotification = Notification<std::uint64_t>;
using CurrencyEffectNotification = Notification<NameCurrency, std::int32_t>;

/// What the rising label of a balance change shows; the screen animates it.
class GoldController {
 public:
  /// Seconds every caller passes as the label's running time.
  static constexpr float TimeUpdate = 4.0f;

  struct Colour {
    float r, g, b, a;
    bool operator==(const Colour&) const = default;
  };

  /// Yellow for gold, white for gems and anything else.
  static Colour EffectColour(NameCurrency currency);
  /// "+" and the formatted amount when positive, otherwise "-" and the
  /// formatted absolute amount (so 0 reads "-0").
  static std::string EffectText(std::int32_t amountCurrency);
  /// The label starts this far below its balance text (local y) and rises
  /// to 0 over the running time, then hides.
  static constexpr float LabelStartY = -80.0f;
  /// Seconds the label takes to fade out fully (it is hidden at timeRunning,
  /// still faintly visible).
  static constexpr float FadeSeconds(float timeRunning) { return timeRunning * 4.0f / 3.0f; }

  static GoldController& Instance();

  /// The rising label: the signed amount in the currency's colour starts
  /// below the balance text `parent`, rises to it over timeRunning seconds
  /// and hides, fading out as it goes. The label is reused by every effect
  /// of its screen; a fade still running is finished first.
  void EffectGoldRunningUp(rt::GameObject& parent, rt::Text& text, NameCurrency currency, std::int32_t amountCurrency,
                           float timeRunning);
};
