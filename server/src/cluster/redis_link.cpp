/*
 * Runs a node's two Redis connections, one thread each, and posts their results to io_ as
 * handlers. Commands pass from command() through queue_, which m_ guards, into batches that
 * commandLoop sends and answers in order. Meanwhile subscribeLoop keeps a separate connection that
 * posts each published message and reports when the subscription comes up or is lost. Both loops
 * open a fresh connection after a failure and run until stop() clears running_ and joins them.
 */
#include "cluster/redis_link.h"

#include <sys/socket.h>

#include <boost/asio/post.hpp>
#include <charconv>

#include "log.h"

namespace srv::cluster {

namespace {

// Copies recursively, because the hiredis reply is freed right after this returns while the answer
// is read later on the network thread. A null reply gives the default Reply, with ok false. An
// error reply keeps its text in str; one nested in an array marks only its own element, not the
// array.
Reply copy(const redisReply* r) {
  Reply out;
  if (!r) return out;
  out.ok = r->type != REDIS_REPLY_ERROR;
  switch (r->type) {
    case REDIS_REPLY_NIL: out.nil = true; break;
    case REDIS_REPLY_INTEGER: out.integer = r->integer; break;
    case REDIS_REPLY_ARRAY:
      out.elements.reserve(r->elements);
      for (std::size_t i = 0; i < r->elements; ++i) out.elements.push_back(copy(r->element[i]));
      break;
    default: out.str.assign(r->str, r->len);
  }
  return out;
}

// How many commands go out in one pipelined batch.
constexpr std::size_t kBatch = 512;

}  // namespace

bool RedisAddress::parse(const std::string& url, RedisAddress& out) {
  std::string rest = url;
  if (rest.rfind("redis://", 0) == 0) rest = rest.substr(8);
  auto slash = rest.find('/');
  std::string hostPort = rest.substr(0, slash);
  if (slash != std::string::npos) {
    std::string db = rest.substr(slash + 1);
    if (!db.empty()) {
      auto [p, ec] = std::from_chars(db.data(), db.data() + db.size(), out.db);
      if (ec != std::errc() || p != db.data() + db.size() || out.db < 0) return false;
    }
  }
  auto colon = hostPort.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  out.host = hostPort.substr(0, colon);
  std::string port = hostPort.substr(colon + 1);
  auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), out.port);
  return ec == std::errc() && p == port.data() + port.size() && out.port > 0 && out.port < 65536;
}

RedisLink::RedisLink(boost::asio::io_context& io, RedisAddress address, std::vector<std::string> channels,
                     std::function<void(std::string, std::string)> onMessage, std::function<void()> onUp,
                     std::function<void()> onDown)
    : io_(io),
      address_(std::move(address)),
      channels_(std::move(channels)),
      onMessage_(std::move(onMessage)),
      onUp_(std::move(onUp)),
      onDown_(std::move(onDown)) {}

RedisLink::~RedisLink() { stop(); }

void RedisLink::start() {
  running_ = true;
  commands_ = std::thread([this] { commandLoop(); });
  subscriber_ = std::thread([this] { subscribeLoop(); });
}

void RedisLink::stop() {
  // The exchange lets one caller through, so the destructor may call this again after an explicit
  // stop.
  if (!running_.exchange(false)) return;
  cv_.notify_all();
  // The subscriber blocks in a read without a timeout, so clearing running_ alone would not wake
  // it; shutting the socket down makes that read fail and lets the join finish.
  int fd = subscriberFd_.load();
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  if (commands_.joinable()) commands_.join();
  if (subscriber_.joinable()) subscriber_.join();
}

void RedisLink::command(std::vector<std::string> args, Done done) {
  {
    std::lock_guard lock(m_);
    queue_.push_back({std::move(args), std::move(done)});
  }
  cv_.notify_one();
}

std::size_t RedisLink::backlog() const {
  std::lock_guard lock(m_);
  return queue_.size();
}

redisContext* RedisLink::connect() const {
  timeval tv{1, 0};
  redisContext* c = redisConnectWithTimeout(address_.host.c_str(), address_.port, tv);
  if (!c || c->err) {
    if (c) redisFree(c);
    return nullptr;
  }
  redisEnableKeepAlive(c);
  // A command that gets no answer in this time fails (a Redis that hangs).
  redisSetTimeout(c, timeval{2, 0});
  // The database choice belongs to the connection, so it is made again on every reconnect; if it
  // fails, the connection is given up rather than used on database 0.
  if (address_.db != 0) {
    auto* r = static_cast<redisReply*>(redisCommand(c, "SELECT %d", address_.db));
    bool ok = r && r->type != REDIS_REPLY_ERROR;
    if (r) freeReplyObject(r);
    if (!ok) {
      redisFree(c);
      return nullptr;
    }
  }
  return c;
}

void RedisLink::answer(Done& done, Reply r) {
  if (!done) return;
  boost::asio::post(io_, [done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
}

void RedisLink::commandLoop() {
  redisContext* c = nullptr;
  bool warned = false, lost = false;
  std::vector<Pending> batch;
  while (running_) {
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return !queue_.empty() || !running_; });
      // What was queued before the stop still goes out.
      if (queue_.empty()) break;
      // With 700 commands waiting, this takes 512 and leaves 188 for the next round. They are
      // moved out so that the lock is not held during network traffic.
      while (!queue_.empty() && batch.size() < kBatch) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    if (!c) c = connect();
    if (!c) {
      // Fail fast: callers learn at once that the cluster is out of reach.
      if (!warned) log::warn("cluster: Redis at {}:{} is out of reach; commands fail until it is back", address_.host,
                             address_.port);
      warned = true;
      for (auto& p : batch) answer(p.done, Reply{});
      batch.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (warned || lost) {
      // Commands may have been lost meanwhile: the node says again what it holds.
      log::info("cluster: Redis commands flow again");
      boost::asio::post(io_, onUp_);
    }
    warned = lost = false;
    // hiredis copies each command into its output buffer, so argv and lens may end with the
    // iteration. The first redisGetReply below sends the buffer, and replies come back in the
    // order of the batch.
    for (auto& p : batch) {
      std::vector<const char*> argv;
      std::vector<std::size_t> lens;
      for (auto& a : p.args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
      }
      redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data());
    }
    std::size_t i = 0;
    for (; i < batch.size(); ++i) {
      void* raw = nullptr;
      if (redisGetReply(c, &raw) != REDIS_OK) break;
      auto* r = static_cast<redisReply*>(raw);
      answer(batch[i].done, copy(r));
      freeReplyObject(r);
    }
    if (i < batch.size()) {
      // If the second of three replies fails, i is 1 and the last two commands are answered with
      // ok false. They are not sent again, and Redis may still have run them.
      for (; i < batch.size(); ++i) answer(batch[i].done, Reply{});
      redisFree(c);
      c = nullptr;
      lost = true;
    }
    batch.clear();
  }
  if (c) redisFree(c);
  std::lock_guard lock(m_);
  // What is still queued when the loop ends is not sent, but its callbacks get a failed Reply.
  for (auto& p : queue_) answer(p.done, Reply{});
  queue_.clear();
}

void RedisLink::subscribeLoop() {
  bool wasUp = false;
  while (running_) {
    redisContext* c = connect();
    if (!c) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    // A subscriber waits for messages as long as it takes.
    redisSetTimeout(c, timeval{0, 0});
    std::vector<std::string> args = {"SUBSCRIBE"};
    for (auto& ch : channels_) args.push_back(ch);
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (auto& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data());
    bool ok = true;
    // Redis confirms each channel separately, so one reply per channel is read before the
    // subscription counts as up.
    for (std::size_t i = 0; i < channels_.size() && ok; ++i) {
      void* raw = nullptr;
      ok = redisGetReply(c, &raw) == REDIS_OK;
      if (raw) freeReplyObject(raw);
    }
    if (ok) {
      // Published before running_ is tested again: a stop at this moment either finds the
      // descriptor or is noticed by the loop.
      subscriberFd_ = c->fd;
      up_ = true;
      log::info("cluster: subscribed at Redis {}:{}", address_.host, address_.port);
      boost::asio::post(io_, onUp_);
      wasUp = true;
      while (running_) {
        void* raw = nullptr;
        if (redisGetReply(c, &raw) != REDIS_OK) break;
        auto* r = static_cast<redisReply*>(raw);
        // A published message is an array of kind, channel and text. A subscription confirmation
        // also has three elements, but its last is an integer, so it is passed over.
        if (r->type == REDIS_REPLY_ARRAY && r->elements == 3 && r->element[2]->type == REDIS_REPLY_STRING) {
          std::string channel(r->element[1]->str, r->element[1]->len);
          std::string payload(r->element[2]->str, r->element[2]->len);
          boost::asio::post(io_, [this, channel = std::move(channel), payload = std::move(payload)]() mutable {
            onMessage_(std::move(channel), std::move(payload));
          });
        }
        freeReplyObject(r);
      }
      subscriberFd_ = -1;
    }
    up_ = false;
    redisFree(c);
    if (wasUp && running_) {
      log::warn("cluster: lost the subscription at Redis {}:{}; connecting again", address_.host, address_.port);
      boost::asio::post(io_, onDown_);
    }
    wasUp = false;
    if (running_) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace srv::cluster
