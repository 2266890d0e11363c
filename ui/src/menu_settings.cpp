#include "ui/menu_settings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/log.h"

MenuSettings& MenuSettings::Instance() {
  static MenuSettings settings;
  return settings;
}

bool MenuSettings::Load(const std::filesystem::path& file) {
  loaded_ = true;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    rt::log::warn("menu settings {} cannot be read; the defaults stay", file.string());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    rt::log::error("menu settings {} are not a JSON object; the defaults stay", file.string());
    return false;
  }
  if (auto it = doc.find("addCoinsHackString"); it != doc.end()) {
    if (!it->is_string()) {
      rt::log::error("menu settings {}: \"addCoinsHackString\" must be a text; the default stays", file.string());
      return false;
    }
    addCoinsHackString = it->get<std::string>();
  }
  return true;
}
