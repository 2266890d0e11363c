#include "artkit/colour.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace art {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Rgba hex(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) throw std::invalid_argument("bad colour \"" + std::string(text) + "\"");
  if (text[0] != '#') throw std::invalid_argument("bad colour \"" + std::string(text) + "\"");
  double v[4] = {0, 0, 0, 1};
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = hexDigit(text[1 + i * 2]), lo = hexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("bad colour \"" + std::string(text) + "\"");
    v[i] = (hi * 16 + lo) / 255.0;
  }
  return {v[0], v[1], v[2], v[3]};
}

Rgba colourAt(const nlohmann::json& doc, std::string_view key) {
  const auto it = doc.find(std::string(key));
  if (it == doc.end() || !it->is_string()) throw std::invalid_argument("missing colour \"" + std::string(key) + "\"");
  return hex(it->get<std::string>());
}

}  // namespace art
