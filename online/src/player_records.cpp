#include "online/player_records.h"

#include <charconv>

#include "economy/name_cue.h"

namespace records {

namespace {

bool decimal(std::string_view s, std::int64_t min, std::int64_t max, std::int32_t& out) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// "'7'" -> 7 within [0, count)
bool quotedNumber(std::string_view s, std::int32_t count, std::int32_t& out) {
  return s.size() >= 3 && s.front() == '\'' && s.back() == '\'' && decimal(s.substr(1, s.size() - 2), 0, count - 1, out);
}

}  // namespace

std::optional<std::uint64_t> ParseCoins(std::string_view text) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<std::vector<std::string>> ParseCueList(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  for (auto entry : split(text, ';')) {
    std::int32_t n = 0;
    if (!quotedNumber(entry, kCueCount, n)) return std::nullopt;
    out.emplace_back(entry);
  }
  return out;
}

std::vector<std::string> CuesMissingFrom(std::string_view local, const std::vector<std::string>& remote) {
  std::vector<std::string> out;
  std::string have(local);
  for (const auto& entry : remote) {
    if (have.find(entry) != std::string::npos) continue;
    out.push_back(entry);
    have += ";" + entry;
  }
  return out;
}

}  // namespace records
