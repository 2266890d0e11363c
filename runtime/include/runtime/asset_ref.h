#pragma once
// Names of assets as documents write them: a path under the asset folder,
// e.g. "textures/ball_9.png" or "templates/ball.json".

#include <string>

namespace rt {

/// Any asset file (picture, sound, font, data). A document load checks it exists.
struct AssetRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const AssetRef&) const = default;
};

/// A template document: an object (with children) to instantiate.
struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

}  // namespace rt
