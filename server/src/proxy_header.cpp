#include "proxy_header.h"

#include <array>
#include <charconv>

namespace srv::proxy {

namespace asio = boost::asio;

namespace {

constexpr std::string_view kV2Signature("\r\n\r\n\0\r\nQUIT\n", 12);
constexpr std::string_view kV1Start = "PROXY ";

std::vector<std::string_view> fields(std::string_view s) {
  std::vector<std::string_view> out;
  while (!s.empty()) {
    auto sp = s.find(' ');
    out.push_back(s.substr(0, sp));
    if (sp == std::string_view::npos) break;
    s.remove_prefix(sp + 1);
  }
  return out;
}

bool port(std::string_view s) {
  unsigned v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size() && v <= 65535;
}

}  // namespace

Kind kindOf(std::string_view prefix) {
  if (prefix.substr(0, kV2Signature.size()) == kV2Signature) return Kind::V2;
  if (prefix.substr(0, kV1Start.size()) == kV1Start) return Kind::V1;
  return Kind::Invalid;
}

std::optional<Header> parseV1(std::string_view line) {
  if (line.size() > kMaxLine || line.size() < kV1Start.size() + 2 || line.substr(line.size() - 2) != "\r\n")
    return std::nullopt;
  line.remove_suffix(2);
  if (line.substr(0, kV1Start.size()) != kV1Start) return std::nullopt;
  auto f = fields(line.substr(kV1Start.size()));
  if (f.empty()) return std::nullopt;
  if (f[0] == "UNKNOWN") return Header{};  // whatever follows is to be ignored
  if ((f[0] != "TCP4" && f[0] != "TCP6") || f.size() != 5) return std::nullopt;
  boost::system::error_code ec1, ec2;
  auto src = asio::ip::make_address(std::string(f[1]), ec1);
  auto dst = asio::ip::make_address(std::string(f[2]), ec2);
  if (ec1 || ec2 || !port(f[3]) || !port(f[4])) return std::nullopt;
  bool v4 = f[0] == "TCP4";
  if (src.is_v4() != v4 || dst.is_v4() != v4) return std::nullopt;
  return Header{src};
}

std::optional<std::size_t> v2BlockLength(std::string_view fixed) {
  if (fixed.size() != 16 || fixed.substr(0, 12) != kV2Signature) return std::nullopt;
  auto versionCommand = static_cast<unsigned char>(fixed[12]);
  if ((versionCommand >> 4) != 2 || (versionCommand & 0x0F) > 1) return std::nullopt;
  std::size_t length = static_cast<unsigned char>(fixed[14]) * 256u + static_cast<unsigned char>(fixed[15]);
  if (length > kMaxV2Block) return std::nullopt;
  return length;
}

std::optional<Header> parseV2(std::string_view whole) {
  if (whole.size() < 16) return std::nullopt;
  auto length = v2BlockLength(whole.substr(0, 16));
  if (!length || whole.size() != 16 + *length) return std::nullopt;
  bool local = (static_cast<unsigned char>(whole[12]) & 0x0F) == 0;
  if (local) return Header{};  // the proxy's own connection (a health check)
  auto family = static_cast<unsigned char>(whole[13]);
  std::string_view block = whole.substr(16);
  if (family == 0x11) {  // TCP over IPv4: source, destination, ports
    if (block.size() < 12) return std::nullopt;
    asio::ip::address_v4::bytes_type b;
    for (std::size_t i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(block[i]);
    return Header{asio::ip::address(asio::ip::address_v4(b))};
  }
  if (family == 0x21) {  // TCP over IPv6
    if (block.size() < 36) return std::nullopt;
    asio::ip::address_v6::bytes_type b;
    for (std::size_t i = 0; i < 16; ++i) b[i] = static_cast<unsigned char>(block[i]);
    return Header{asio::ip::address(asio::ip::address_v6(b))};
  }
  return Header{};  // UNSPEC, UDP or unix sockets: no client address to count by
}

bool parseTrusted(std::string_view list, std::vector<asio::ip::address>& out) {
  while (!list.empty()) {
    auto comma = list.find(',');
    std::string one(list.substr(0, comma));
    boost::system::error_code ec;
    auto a = asio::ip::make_address(one, ec);
    if (ec) return false;
    out.push_back(a);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return !out.empty();
}

}  // namespace srv::proxy
