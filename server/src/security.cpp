#include "security.h"

#include <sodium.h>

#include <stdexcept>

namespace srv {

std::string newToken() {
  unsigned char b[32];
  randombytes_buf(b, sizeof b);
  char out[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(out, sizeof out, b, sizeof b, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return out;
}

std::string tokenHash(std::string_view token) {
  unsigned char h[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  return hex;
}

PasswordHasher::PasswordHasher(int concurrency, int queue) : gate_(concurrency, queue) {
  std::string pw = newToken();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, pw.data(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("Argon2id hashing failed (out of memory?)");
  dummy_ = out;
}

std::optional<std::string> PasswordHasher::hash(std::string_view password) {
  ConcurrencyGate::Seat seat(gate_);
  if (!seat.held()) return std::nullopt;
  char out[crypto_pwhash_STRBYTES];
  int rc = crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                             crypto_pwhash_MEMLIMIT_INTERACTIVE);
  if (rc != 0) throw std::runtime_error("Argon2id hashing failed (out of memory?)");
  return std::string(out);
}

std::optional<bool> PasswordHasher::verify(const std::optional<std::string>& stored, std::string_view password) {
  ConcurrencyGate::Seat seat(gate_);
  if (!seat.held()) return std::nullopt;
  const std::string& h = stored && !stored->empty() ? *stored : dummy_;
  bool ok = crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
  return ok && stored && !stored->empty();
}

bool RateLimiter::allow(const std::string& key) {
  auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(m_);
  if (buckets_.size() > 100000) {
    // Forget keys that have refilled completely; they behave as new ones.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      double t = it->second.tokens + rate_ * std::chrono::duration<double>(now - it->second.last).count();
      it = t >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min(burst_, b.tokens + rate_ * std::chrono::duration<double>(now - b.last).count());
    b.last = now;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

bool TokenBucket::take(std::chrono::steady_clock::time_point now) {
  if (last_ != std::chrono::steady_clock::time_point{})
    tokens_ = std::min(burst_, tokens_ + rate_ * std::chrono::duration<double>(now - last_).count());
  last_ = now;
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

}  // namespace srv
