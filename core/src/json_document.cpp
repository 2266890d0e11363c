#include "core/json_document.h"

#include <fstream>
#include <sstream>

#include "runtime/log.h"

std::optional<nlohmann::json> ReadJsonDocument(const std::filesystem::path& file, std::string_view what) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    rt::log::warn("{} {} cannot be read; the defaults stay", what, file.string());
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    rt::log::error("{} {} is not a JSON object; the defaults stay", what, file.string());
    return std::nullopt;
  }
  return doc;
}
