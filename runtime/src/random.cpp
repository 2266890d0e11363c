#include "runtime/random.h"

namespace rt {
namespace {

struct Xoshiro {
  std::uint64_t s[4];

  static std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  void seed(std::uint64_t v) {
    for (auto& w : s) w = splitmix(v);
  }
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t next() {
    std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
};

Xoshiro& generator() {
  static Xoshiro g = [] { Xoshiro x{}; x.seed(0); return x; }();
  return g;
}

}  // namespace

void Random::seed(std::uint64_t seed) { generator().seed(seed); }

std::uint64_t Random::next() { return generator().next(); }

int Random::range(int min, int max) {
  if (max <= min) return min;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // rejection keeps the draw unbiased
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do { r = next(); } while (r >= limit);
  return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

float Random::value() {
  // 24 bits over (2^24 - 1) reaches both 0 and 1 exactly
  return static_cast<float>(next() >> 40) / 16777215.0f;
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

}  // namespace rt
