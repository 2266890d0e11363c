#pragma once
// Limits how often an action may happen, per key: the back key, the power
// meter's gate at the start of a turn. Times come from the engine's clock
// (real in the window, simulated headless), so headless runs replay exactly.

#include <string>
#include <string_view>

class DelayTimeManager {
 public:
  /// True (and the key's time stored) when the key was never used or at
  /// least `seconds` have passed since; false changes nothing.
  static bool IsCanPress(std::string_view key, float seconds);
  /// True when the key was never reset or at least `seconds` have passed; stores nothing.
  static bool CheckCanUse(std::string_view key, float seconds);
  /// Stores now as the key's last time.
  static void ResetTime(std::string_view key);
  /// Forgets every key (tests, a new engine).
  static void Clear();
};
