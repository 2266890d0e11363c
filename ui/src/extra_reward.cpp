#include "ui/extra_reward.h"

#include "runtime/random.h"

namespace {

RankCue rankBy(float u, float c, float b, float a) {
  if (u < c) return RankCue::C;
  if (u < b) return RankCue::B;
  if (u < a) return RankCue::A;
  return RankCue::S;
}

}  // namespace

std::optional<ExtraRewardRange> ExtraRewardRangeOf(RoomName room) {
  switch (room) {
    case RoomName::MaCao: return ExtraRewardRange{10, 20, 1, 1, 70, 30, 0, 0};
    case RoomName::Paris: return ExtraRewardRange{20, 50, 1, 2, 50, 40, 10, 0};
    case RoomName::NewYork: return ExtraRewardRange{40, 100, 2, 3, 40, 40, 15, 5};
    case RoomName::Cairo: return ExtraRewardRange{100, 300, 3, 5, 35, 40, 15, 10};
  }
  return std::nullopt;
}

std::optional<ExtraReward> ExtraRewardFor(RoomName room, float u, float v, std::uint64_t gold) {
  ExtraReward r;
  r.gold = gold;
  switch (room) {
    case RoomName::MaCao:
      r.gems = 1;
      r.rank = u < 0.7f ? RankCue::C : RankCue::B;
      return r;
    case RoomName::Paris:
      r.gems = v < 0.7f ? 1 : 2;
      r.rank = rankBy(u, 0.5f, 0.9f, 2.0f);
      return r;
    case RoomName::NewYork:
      r.gems = v < 0.8f ? 2 : 3;
      r.rank = rankBy(u, 0.4f, 0.8f, 0.95f);
      return r;
    case RoomName::Cairo:
      r.gems = v < 0.6f ? 3 : (v < 0.8f ? 4 : 5);
      r.rank = rankBy(u, 0.35f, 0.75f, 0.9f);
      return r;
  }
  return std::nullopt;
}

std::optional<ExtraReward> DrawExtraReward(RoomName room) {
  auto range = ExtraRewardRangeOf(room);
  if (!range) return std::nullopt;
  float u = rt::Random::value();
  float v = rt::Random::value();
  auto gold = static_cast<std::uint64_t>(rt::Random::range(range->goldMin, range->goldMax));
  return ExtraRewardFor(room, u, v, gold);
}
