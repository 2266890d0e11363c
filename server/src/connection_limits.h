#pragma once
// How many client connections the public listener holds: a cap for the whole
// server, kept below the process's descriptor limit, and a cap per address,
// so that one host cannot take every socket. Network thread only.

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace srv {

/// The address a limit counts by: an IPv4 address, or the /64 network of an
/// IPv6 one (a single host is usually given a whole /64).
std::string addressKey(const boost::asio::ip::address& a);

/// Raises the soft descriptor limit to the hard one and returns how many
/// connections fit below it with `reserve` descriptors kept back; `wanted`
/// (0: as many as fit) is lowered to that.
std::size_t connectionsThatFit(std::size_t wanted, std::size_t reserve);

class ConnectionLimits {
 public:
  /// perAddress 0: no cap per address.
  ConnectionLimits(std::size_t total, std::size_t perAddress) : total_(total), perAddress_(perAddress) {}

  /// One held connection; gives its place back when destroyed.
  class Slot {
   public:
    Slot() = default;
    Slot(Slot&& o) noexcept : limits_(std::exchange(o.limits_, nullptr)), key_(std::move(o.key_)) {}
    Slot& operator=(Slot&& o) noexcept;
    ~Slot() { release(); }

   private:
    friend class ConnectionLimits;
    Slot(ConnectionLimits* l, std::string key) : limits_(l), key_(std::move(key)) {}
    void release();
    ConnectionLimits* limits_ = nullptr;
    std::string key_;
  };

  /// A place for a new connection from `key`, or nullopt with `refusal` set
  /// to "server_full" or "address_full". An empty key counts only towards
  /// the total (a trusted proxy's own connections, such as its health checks).
  std::optional<Slot> take(const std::string& key, std::string& refusal);

  std::size_t open() const { return open_; }
  std::size_t limit() const { return total_; }

 private:
  const std::size_t total_, perAddress_;
  std::size_t open_ = 0;
  std::unordered_map<std::string, std::size_t> byAddress_;
};

}  // namespace srv
