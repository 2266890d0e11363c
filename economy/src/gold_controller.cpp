#include "economy/currency.h"

#include <cstdlib>

#include "economy/gold_format.h"

GoldController::Colour GoldController::EffectColour(NameCurrency currency) {
  return currency == NameCurrency::GOLD ? Colour{1, 1, 0, 1} : Colour{1, 1, 1, 1};
}

std::string GoldController::EffectText(std::int32_t amountCurrency) {
  auto magnitude = static_cast<std::uint64_t>(std::llabs(static_cast<long long>(amountCurrency)));
  return (amountCurrency > 0 ? "+" : "-") + GoldFormatUtils::GoldFormat(magnitude);
}
