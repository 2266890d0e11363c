/*
 * Defines the day's prize sequence and resets the collected count when the stored UTC day differs
 * from today.
 */
#include "economy/daily_reward_rules.h"

#include "economy/data_manager.h"

std::optional<Prize> DailyRewardRules::PrizeOf(std::int32_t index) {
  using K = Prize::Kind;
  switch (index) {
    case 0: return Prize{K::Gold, 2000, {}, {}, true};
    case 1: return Prize{K::Gem, 3};
    case 2: return Prize{K::Chest, 1, NameChest::RareChest};
    case 3: return Prize{K::Chest, 1, NameChest::EpicChest};
    default: return std::nullopt;
  }
}

std::int32_t DailyRewardRules::CheckDay() {
  DataManager& profile = DataManager::Instance();
  std::int32_t day = DataManager::UtcDayOfMonth();
  std::int32_t date = DataManager::UtcDayNumber();
  std::int32_t keptDate = profile.LastDateLogin();
  // The day of the month alone would miss a return from the 5th to the 5th of the next month, so
  // the full date is compared too. A stored date of 0 does not count as a change.
  bool newDay = profile.LastDayLogin() != day || (keptDate != 0 && keptDate != date);
  if (newDay) profile.DailyRewardReceived(0);
  if (profile.LastDayLogin() != day) profile.LastDayLogin(day);
  if (keptDate != date) profile.LastDateLogin(date);
  return profile.DailyRewardReceived();
}
