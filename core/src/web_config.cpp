#include "core/web_config.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/log.h"

namespace {

std::unique_ptr<WebConfig>& instanceSlot() {
  static std::unique_ptr<WebConfig> instance;
  return instance;
}

// A package identifier is a dotted name such as com.example.game.
bool isPackageIdentifier(const std::string& id) {
  if (id.empty() || id.front() == '.' || id.back() == '.' || id.find('.') == std::string::npos) {
    return false;
  }
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_';
    if (!ok) return false;
  }
  return id.find("..") == std::string::npos;
}

}  // namespace

WebConfig& WebConfig::Instance() {
  auto& slot = instanceSlot();
  if (!slot) slot.reset(new WebConfig());
  return *slot;
}

void WebConfig::ResetInstance() { instanceSlot().reset(); }

bool WebConfig::LoadAppConfig(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    rt::log::error("cannot read application settings {}", file.string());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    rt::log::error("application settings {} are not a JSON object", file.string());
    return false;
  }
  auto it = doc.find("packageIdentifier");
  if (it == doc.end() || !it->is_string() || !isPackageIdentifier(it->get<std::string>())) {
    rt::log::error("application settings {}: \"packageIdentifier\" must be a dotted package name",
                   file.string());
    return false;
  }
  _packageIdentifier = it->get<std::string>();
  InitPhoneInfos();
  return true;
}

void WebConfig::InitPhoneInfos() { _buildID = _packageIdentifier; }
