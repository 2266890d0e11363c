#include "realtime.h"

#include <boost/asio/post.hpp>
#include <ctime>

#include "log.h"
#include "protocol/realtime.h"

namespace srv {

namespace reason = proto::rt::reason;

Realtime::Realtime(boost::asio::io_context& io, boost::asio::thread_pool& workers, Store& store, const Config& config,
                   Metrics& metrics)
    : io_(io), workers_(workers), store_(store), config_(config), metrics_(metrics), timer_(io) {}

void Realtime::add(const std::shared_ptr<WsSession>& s) {
  sessions_[s.get()] = s;
  byId_[s->id()] = s;
}

std::shared_ptr<WsSession> Realtime::find(std::uint64_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second.lock();
}

std::string Realtime::playerKey(const WsSession& s) { return std::string(s.service().name()) + '\n' + s.user(); }

void Realtime::remove(WsSession* s) {
  sessions_.erase(s);
  byId_.erase(s->id());
  if (!s->authed()) return;
  auto it = byPlayer_.find(playerKey(*s));
  if (it == byPlayer_.end()) return;
  auto& list = it->second;
  std::erase_if(list, [s](const std::weak_ptr<WsSession>& w) {
    auto p = w.lock();
    return !p || p.get() == s;
  });
  if (list.empty()) byPlayer_.erase(it);
}

std::size_t Realtime::count(const WsHandler& service) const {
  std::size_t n = 0;
  for (const auto& [p, w] : sessions_) n += &p->service() == &service;
  return n;
}

void Realtime::authed(const std::shared_ptr<WsSession>& s) {
  auto& list = byPlayer_[playerKey(*s)];
  std::erase_if(list, [](const std::weak_ptr<WsSession>& w) {
    auto p = w.lock();
    return !p || p->closed();
  });
  list.push_back(s);
  while (list.size() > config_.maxConnectionsPerPlayer) {
    auto oldest = list.front().lock();
    list.erase(list.begin());
    if (!oldest) continue;
    log::info("realtime: {} opened more than {} {} connections; the oldest is closed", s->user(),
              config_.maxConnectionsPerPlayer, s->service().name());
    metrics_.connectionReplaced();
    oldest->close(reason::kReplaced);
  }
}

std::size_t Realtime::unflushed() const {
  std::size_t n = 0;
  for (const auto& [p, w] : sessions_)
    if (auto s = w.lock(); s && !s->flushed()) ++n;
  return n;
}

void Realtime::checkToken(std::string hash, std::function<void(std::optional<TokenOwner>)> done) {
  boost::asio::post(workers_, [this, hash = std::move(hash), done = std::move(done)]() mutable {
    std::optional<TokenOwner> owner;
    try {
      owner = store_.serviceToken(hash, std::time(nullptr));
    } catch (const std::exception& e) {
      log::error("realtime: token check failed: {}", e.what());
    }
    boost::asio::post(io_, [owner, done = std::move(done)] { done(owner); });
  });
}

void Realtime::revoke(const std::vector<std::string>& hashes, const char* why) {
  if (hashes.empty()) return;
  for (auto& s : live())
    if (std::find(hashes.begin(), hashes.end(), s->tokenHash()) != hashes.end()) s->close(why);
}

std::vector<std::shared_ptr<WsSession>> Realtime::live() const {
  std::vector<std::shared_ptr<WsSession>> all;
  for (auto& [p, w] : sessions_)
    if (auto s = w.lock()) all.push_back(s);
  return all;
}

void Realtime::closeAll(const char* why) {
  for (auto& s : live()) s->close(why);
}

void Realtime::abortAll() {
  for (auto& s : live()) s->abort();
}

void Realtime::startSweep() {
  sweeping_ = true;
  timer_.expires_after(std::chrono::milliseconds(250));
  timer_.async_wait([this](boost::system::error_code ec) {
    if (ec || !sweeping_) return;
    sweep();
    startSweep();
  });
}

void Realtime::stopSweep() {
  sweeping_ = false;
  timer_.cancel();
}

void Realtime::sweep() {
  auto now = Clock::now();
  std::int64_t wall = std::time(nullptr);
  std::vector<std::pair<std::shared_ptr<WsSession>, const char*>> drop;
  auto secs = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  for (auto& [p, w] : sessions_) {
    auto s = w.lock();
    if (!s || s->closed()) continue;
    if (!s->authed()) {
      if (secs(now - s->openedAt) > config_.authTimeout) drop.emplace_back(s, reason::kAuthTimeout);
    } else if (s->tokenExpiresAt <= wall) {
      drop.emplace_back(s, reason::kTokenExpired);
    } else if (s->background) {
      if (s->backgroundTimeout > 0 && secs(now - s->backgroundSince) > s->backgroundTimeout)
        drop.emplace_back(s, reason::kBackgroundTimeout);
    } else if (secs(now - s->lastActivity) > config_.idleTimeout) {
      drop.emplace_back(s, reason::kIdleTimeout);
    }
  }
  for (auto& [s, why] : drop) {
    log::info("realtime: dropping {} ({})", s->user().empty() ? "an unauthenticated client" : s->user(), why);
    s->close(why);
  }
}

}  // namespace srv
