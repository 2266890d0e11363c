#pragma once
// The PROXY protocol header (versions 1 and 2) that a load balancer such as
// haproxy (`send-proxy`, `send-proxy-v2`) writes at the start of each
// connection, naming the client it stands in for. Only connections from a
// trusted proxy may carry one (see Config::trustedProxies); from anyone else
// the first bytes are HTTP and a PROXY line is malformed HTTP.
//
// Reading never takes a byte beyond the header: the first 15 bytes tell the
// version, then a version 1 line is read to its CRLF (at most 107 bytes) and
// a version 2 header to the length it states.

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace srv::proxy {

/// Every header is at least this long; read these first.
constexpr std::size_t kPrefix = 15;
/// The longest version 1 line, CRLF included.
constexpr std::size_t kMaxLine = 107;
/// The longest version 2 block after the fixed 16 bytes that we take (the
/// addresses and whatever extensions the proxy adds).
constexpr std::size_t kMaxV2Block = 1024;

enum class Kind { Invalid, V1, V2 };

/// Which header the first kPrefix bytes begin.
Kind kindOf(std::string_view prefix);

struct Header {
  /// The client's address; empty for a header that names none (v1 UNKNOWN,
  /// v2 LOCAL such as a health check, or a family we do not read): the
  /// connection then counts as the proxy's own.
  std::optional<boost::asio::ip::address> source;
};

/// A whole version 1 line (CRLF included); nullopt when malformed.
std::optional<Header> parseV1(std::string_view line);

/// How many bytes follow the 16 fixed ones of a version 2 header; nullopt
/// when those 16 are not a version 2 header or the length is over kMaxV2Block.
std::optional<std::size_t> v2BlockLength(std::string_view fixed16);

/// A whole version 2 header (the 16 fixed bytes and the block after them).
std::optional<Header> parseV2(std::string_view whole);

/// Addresses given to --trusted-proxy (comma-separated IPv4/IPv6 addresses).
bool parseTrusted(std::string_view list, std::vector<boost::asio::ip::address>& out);

}  // namespace srv::proxy
