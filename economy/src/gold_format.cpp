/*
 * Turns a gold amount into short text: amounts below 10000 print in full, those below a million in
 * thousands with K, the rest in millions with M. The amount is converted to float, divided by its
 * unit and passed to formatFloat, which does the last rounding itself on a string of decimal
 * digits.
 */
#include "economy/gold_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Writes value with a fixed number of decimals the way the game always has:
// first to seven significant digits, then rounded half up at the last
// decimal shown. (So 19.99 -> "20.0" and 10.25 -> "10.3".) Locale-free.
std::string formatFloat(float value, int decimals) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::scientific, 6);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  bool negative = !text.empty() && text.front() == '-';
  std::string digits;
  std::size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c >= '0' && c <= '9') digits += c;
  }
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  if (digits.find_first_not_of('0') == std::string::npos) {
    digits.assign(1, '0');
    exponent = 0;
    negative = false;
  }
  // Digits before the decimal point.
  int point = exponent + 1;
  // keep counts the digits that stay: 12.345 with one decimal has the digits 1234500, point 2 and
  // keep 3, so the 4 is tested and "12.3" remains.
  int keep = point + decimals;
  if (keep < static_cast<int>(digits.size())) {
    bool up = keep >= 0 && digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(std::max(keep, 0)));
    if (up) {
      // Carries through trailing nines: 999.95 becomes 1000.0 by putting a 1 in front and moving
      // the point, so 999950 gold prints as "1000.0K".
      int i = keep - 1;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0) {
        ++digits[static_cast<std::size_t>(i)];
      } else {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }
  // Positions outside the digits read as zero, which fills the gap after the point for small
  // values.
  auto digitAt = [&](int i) { return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0'; };
  std::string out = negative ? "-" : "";
  if (point <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < point; ++i) out += digitAt(i);
  }
  if (decimals > 0) {
    out += '.';
    for (int i = point; i < point + decimals; ++i) out += digitAt(i);
  }
  return out;
}

}  // namespace

std::string GoldFormatUtils::GoldFormat(std::uint64_t gold) {
  if (gold < 10000) return std::to_string(gold);
  float v = static_cast<float>(gold);
  bool thousands = gold < 1000000;
  float unit = thousands ? 1000.0f : 1000000.0f;
  // Whole units drop the decimal: 12000 gives "12K", 12001 gives "12.0K".
  int decimals = std::fmod(v, unit) == 0.0f ? 0 : 1;
  return formatFloat(v / unit, decimals) + (thousands ? "K" : "M");
}
