#include "economy/chat_packs.h"

#include <charconv>
#include <cstdint>

#include "match/static_strings.h"

bool IsChatPackList(std::string_view text) {
  const auto packs = static_cast<std::int64_t>(StaticStrings::chatNames.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, ";'") != 0) return false;
    std::size_t end = text.find('\'', i + 2);
    if (end == std::string_view::npos) return false;
    std::string_view number = text.substr(i + 2, end - i - 2);
    std::int64_t n = -1;
    auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (number.empty() || ec != std::errc() || p != number.data() + number.size() || n < 0 || n >= packs) return false;
    i = end + 1;
  }
  return true;
}
