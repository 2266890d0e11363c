#include "core/encrypt.h"

#include <cstdint>
#include <fmt/format.h>
#include <vector>

namespace {

// Decodes UTF-8 into UTF-16 code units; a malformed sequence becomes U+FFFD.
std::vector<std::uint16_t> toUtf16(std::string_view s) {
  std::vector<std::uint16_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else {
      std::size_t need = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
      if (need != 0 && i + need <= s.size()) {
        std::uint32_t v = b & (0xFF >> (need + 1));
        bool ok = true;
        for (std::size_t k = 1; k < need; ++k) {
          auto c = static_cast<unsigned char>(s[i + k]);
          if ((c >> 6) != 0x2) {
            ok = false;
            break;
          }
          v = (v << 6) | (c & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && v >= kMin[need] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          cp = v;
          len = need;
        }
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<std::uint16_t>(cp));
    }
    i += len;
  }
  return out;
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) { return toUtf16(utf8).size(); }

std::string Encrypt::EncryptName(std::string_view key, std::string_view data) {
  if (data.empty()) return {};
  std::vector<std::uint16_t> d = toUtf16(data);
  std::vector<std::uint16_t> k = toUtf16(key);
  std::string out;
  out.reserve(d.size() * 2);
  for (std::size_t i = 0; i < d.size(); ++i) {
    std::uint16_t v = k.empty() ? d[i] : static_cast<std::uint16_t>(d[i] ^ k[i % k.size()]);
    out += fmt::format("{:02x}", v);
  }
  return out;
}
