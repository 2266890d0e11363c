#include "ui/delay_time_manager.h"

#include <cstdint>
#include <map>

#include "runtime/engine.h"
#include "runtime/time.h"

namespace {

// Last accepted time per key, in ticks of 100 ns.
std::map<std::string, std::int64_t, std::less<>>& lastTicks() {
  static std::map<std::string, std::int64_t, std::less<>> keys;
  return keys;
}

std::int64_t nowTicks() {
  return static_cast<std::int64_t>(static_cast<double>(rt::Engine::current().clock().now()) * 1e7);
}

bool passed(std::string_view key, float seconds) {
  auto& keys = lastTicks();
  auto it = keys.find(key);
  if (it == keys.end()) return true;
  return nowTicks() - it->second >= static_cast<std::int64_t>(static_cast<double>(seconds) * 1e7);
}

}  // namespace

bool DelayTimeManager::IsCanPress(std::string_view key, float seconds) {
  if (!passed(key, seconds)) return false;
  ResetTime(key);
  return true;
}

bool DelayTimeManager::CheckCanUse(std::string_view key, float seconds) { return passed(key, seconds); }

void DelayTimeManager::ResetTime(std::string_view key) { lastTicks()[std::string(key)] = nowTicks(); }

void DelayTimeManager::Clear() { lastTicks().clear(); }
