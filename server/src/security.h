#pragma once
// Secrets: Argon2id password hashes (a bounded number at once, each takes its
// full memory), random tokens stored only as hashes, and rate limits.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "concurrency_gate.h"

namespace srv {

/// 32 random bytes as unpadded base64url text (43 characters).
std::string newToken();
/// The stored form of a token: hex of its SHA-256.
std::string tokenHash(std::string_view token);

class PasswordHasher {
 public:
  /// At most `concurrency` hashes run at once; beyond `queue` waiting callers
  /// the hasher answers busy (nullopt) at once.
  PasswordHasher(int concurrency, int queue);
  std::optional<std::string> hash(std::string_view password);
  /// Checks a password. With no stored hash it checks against a dummy one, so
  /// an unknown account costs the same time as a wrong password. nullopt: busy.
  std::optional<bool> verify(const std::optional<std::string>& stored, std::string_view password);

  /// The gate every hash and check passes through (visible for tests and load reports).
  ConcurrencyGate& gate() { return gate_; }

 private:
  ConcurrencyGate gate_;
  std::string dummy_;
};

/// Token buckets by key (an address or an account), thread-safe.
class RateLimiter {
 public:
  RateLimiter(double perMinute, double burst) : rate_(perMinute / 60.0), burst_(burst) {}
  /// Takes one token for the key; false when none is left.
  bool allow(const std::string& key);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point last;
  };
  std::mutex m_;
  std::unordered_map<std::string, Bucket> buckets_;
  double rate_, burst_;
};

/// A single-threaded token bucket (one per connection).
class TokenBucket {
 public:
  TokenBucket(double perSecond, double burst) : rate_(perSecond), burst_(burst), tokens_(burst) {}
  bool take(std::chrono::steady_clock::time_point now);

 private:
  double rate_, burst_, tokens_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace srv
