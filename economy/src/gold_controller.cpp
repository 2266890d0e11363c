/*
 * Shows a change of currency as a label that moves from LabelStartY to height 0 under its parent
 * while it fades out. The caller's label is reused, so each run first resets its parent, scale,
 * colour, text and position.
 */
#include "economy/currency.h"

#include <cstdlib>

#include "economy/gold_format.h"
#include "runtime/engine.h"
#include "runtime/render/text.h"
#include "runtime/tween/tween.h"

GoldController::Colour GoldController::EffectColour(NameCurrency currency) {
  return currency == NameCurrency::GOLD ? Colour{1, 1, 0, 1} : Colour{1, 1, 1, 1};
}

// The sign is added by hand because GoldFormat gets only the magnitude. Widening before llabs
// matters for the lowest 32-bit value, whose positive does not fit in 32 bits.
std::string GoldController::EffectText(std::int32_t amountCurrency) {
  auto magnitude = static_cast<std::uint64_t>(std::llabs(static_cast<long long>(amountCurrency)));
  return (amountCurrency > 0 ? "+" : "-") + GoldFormatUtils::GoldFormat(magnitude);
}

GoldController& GoldController::Instance() {
  static GoldController instance;
  return instance;
}

void GoldController::EffectGoldRunningUp(rt::GameObject& parent, rt::Text& text, NameCurrency currency,
                                         std::int32_t amountCurrency, float timeRunning) {
  rt::GameObject& label = text.gameObject();
  label.transform().setParent(&parent.transform(), false);
  label.transform().setLocalScale({1, 1, 1});
  label.setActive(true);
  // finish the last effect's fade before colouring, or its end (alpha 0)
  // would land on the new label and leave it invisible
  rt::Tweens::of(label.engine()).killTweensOf(label, true);
  Colour c = EffectColour(currency);
  text.setColor({c.r, c.g, c.b, c.a});
  text.setText(EffectText(amountCurrency));
  label.transform().setLocalPosition({0, LabelStartY, 0});
  // The lambda keeps a plain pointer, so the label has to outlive the tween.
  rt::GameObject* shown = &label;
  rt::Tween::moveLocalY(label.transform(), 0, timeRunning).onComplete([shown] { shown->setActive(false); });
  rt::Tween::fade(text, 0.0f, FadeSeconds(timeRunning));
}
