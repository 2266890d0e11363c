#include "connection_limits.h"

#include <sys/resource.h>

#include <algorithm>

namespace srv {

std::string addressKey(const boost::asio::ip::address& a) {
  if (a.is_v4()) return a.to_string();
  auto v6 = a.to_v6();
  if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
  auto bytes = v6.to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

std::size_t connectionsThatFit(std::size_t wanted, std::size_t reserve) {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return wanted ? wanted : 1024;
  if (r.rlim_cur < r.rlim_max) {
    rlimit raised{r.rlim_max, r.rlim_max};
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
  }
  std::size_t descriptors = r.rlim_cur == RLIM_INFINITY ? 1 << 20 : static_cast<std::size_t>(r.rlim_cur);
  std::size_t fit = descriptors > reserve + 1 ? descriptors - reserve : 1;
  return wanted == 0 ? fit : std::min(wanted, fit);
}

ConnectionLimits::Slot& ConnectionLimits::Slot::operator=(Slot&& o) noexcept {
  if (this != &o) {
    release();
    limits_ = std::exchange(o.limits_, nullptr);
    key_ = std::move(o.key_);
  }
  return *this;
}

void ConnectionLimits::Slot::release() {
  if (!limits_) return;
  --limits_->open_;
  auto it = limits_->byAddress_.find(key_);
  if (it != limits_->byAddress_.end() && --it->second == 0) limits_->byAddress_.erase(it);
  limits_ = nullptr;
}

std::optional<ConnectionLimits::Slot> ConnectionLimits::take(const std::string& key, std::string& refusal) {
  if (open_ >= total_) {
    refusal = "server_full";
    return std::nullopt;
  }
  if (!key.empty()) {
    std::size_t& mine = byAddress_[key];
    if (perAddress_ > 0 && mine >= perAddress_) {
      refusal = "address_full";
      return std::nullopt;
    }
    ++mine;
  }
  ++open_;
  return Slot(this, key);
}

}  // namespace srv
