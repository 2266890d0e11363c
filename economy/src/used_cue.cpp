#include "economy/used_cue.h"

#include <charconv>
#include <vector>

#include "economy/name_cue.h"

std::string UsedCue::Format() const {
  std::string out;
  for (std::int32_t v : {index, power, aim, time, bonus}) {
    if (!out.empty()) out += ';';
    out += "'" + std::to_string(v) + "'";
  }
  return out;
}

std::optional<UsedCue> UsedCue::Parse(std::string_view text) {
  std::vector<std::int32_t> values;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.size() < 3 || part.front() != '\'' || part.back() != '\'') return std::nullopt;
    part = part.substr(1, part.size() - 2);
    std::int32_t v = 0;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    if (ec != std::errc() || p != part.data() + part.size() || v < 0 || v > kMaxValue) return std::nullopt;
    values.push_back(v);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (values.size() != 5 || values[0] >= kCueCount) return std::nullopt;
  return UsedCue{values[0], values[1], values[2], values[3], values[4]};
}
