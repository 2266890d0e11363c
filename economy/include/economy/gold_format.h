#pragma once
// Gold as the game shows it everywhere: plain below ten thousand, then
// thousands "K" and millions "M" with at most one decimal.

#include <cstdint>
#include <string>

class GoldFormatUtils {
 public:
  /// 9999 -> "9999", 10000 -> "10K", 12345 -> "12.3K", 19990 -> "20.0K",
  /// 1500000 -> "1.5M". The amount goes through a 32-bit float, so values
  /// above 16777216 are rounded first. Always '.' as the decimal separator.
  static std::string GoldFormat(std::uint64_t gold);
};
