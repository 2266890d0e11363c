#include <fstream>

#include <nlohmann/json.hpp>

#include "render/fonts.h"
#include "render/pictures.h"
#include "runtime/log.h"
#include "runtime/render/renderer.h"

namespace rt {

namespace {

RenderSettings builtInSettings() {
  RenderSettings s;
  s.sortingLayers = {"Background", "tableLayer", "Default", "Balls", "Cue", "Aim", "UI"};
  s.fontFamilies["UI"] = {"fonts/Inter-Regular.otf", "fonts/Inter-Bold.otf", ""};
  s.fontFamilies["Thai"] = {"fonts/NotoSansThai-Regular.ttf", "fonts/NotoSansThai-Bold.ttf", "Thai"};
  s.fontFamilies["CJK"] = {"fonts/NotoSansCJKsc-Subset.otf", "", ""};
  s.fallbackFonts = {"Thai", "CJK"};
  return s;
}

}  // namespace

bool RenderSettings::load(const std::filesystem::path& file, RenderSettings& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "render settings '" + file.string() + "' cannot be read";
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "render settings '" + file.string() + "' are not a JSON object";
    return false;
  }
  RenderSettings s;
  try {
    if (j.contains("sortingLayers")) s.sortingLayers = j.at("sortingLayers").get<std::vector<std::string>>();
    if (s.sortingLayers.empty()) s.sortingLayers = {"Default"};
    s.pixelsPerUnit = j.value("pixelsPerUnit", s.pixelsPerUnit);
    if (j.contains("referenceResolution")) {
      s.referenceWidth = j.at("referenceResolution").at(0).get<int>();
      s.referenceHeight = j.at("referenceResolution").at(1).get<int>();
    }
    if (j.contains("fonts")) {
      const auto& f = j.at("fonts");
      s.defaultFont = f.value("default", s.defaultFont);
      if (f.contains("families")) {
        for (auto& [name, fam] : f.at("families").items()) {
          RenderSettings::FontFamily ff;
          ff.regular = fam.value("regular", std::string());
          ff.bold = fam.value("bold", std::string());
          ff.script = fam.value("script", std::string());
          s.fontFamilies[name] = ff;
        }
      }
      if (f.contains("fallbacks")) s.fallbackFonts = f.at("fallbacks").get<std::vector<std::string>>();
      s.systemFontFallback = f.value("systemFallback", true);
    }
    if (j.contains("sliceBorders")) {
      for (auto& [name, b] : j.at("sliceBorders").items()) s.sliceBorders[name] = b.get<std::array<float, 4>>();
    }
  } catch (const std::exception& e) {
    error = "render settings '" + file.string() + "': " + e.what();
    return false;
  }
  if (s.pixelsPerUnit <= 0) {
    error = "render settings '" + file.string() + "': pixelsPerUnit must be above zero";
    return false;
  }
  out = std::move(s);
  return true;
}

int RenderSettings::sortingLayerIndex(std::string_view name) const {
  for (std::size_t i = 0; i < sortingLayers.size(); ++i) {
    if (sortingLayers[i] == name) return static_cast<int>(i);
  }
  return -1;
}

namespace render {

const RenderSettings& activeSettings() {
  if (Renderer* r = Renderer::current()) return r->settings();
  // no renderer (headless runs without pictures): the asset folder's document, read once per folder
  static std::filesystem::path readFrom;
  static RenderSettings settings = builtInSettings();
  static bool read = false;
  std::filesystem::path root = assetRoot();
  if (!read || root != readFrom) {
    read = true;
    readFrom = root;
    std::string error;
    RenderSettings s;
    if (!root.empty() && RenderSettings::load(root / "data/render.json", s, error)) {
      settings = std::move(s);
    } else {
      settings = builtInSettings();
    }
  }
  return settings;
}

}  // namespace render
}  // namespace rt
