#pragma once
// Puts the cloth picture of the match's table on the table and its
// under-side, scaled so every table covers the same area.

#include <vector>

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class SpriteRenderer;
}

class SetTableTexture : public rt::Behaviour {
 public:
  static constexpr float kSizeTableZeroW = 1630;
  static constexpr float kSizeTableZeroH = 898;

  /// One picture per table number.
  std::vector<rt::AssetRef> sprites;
  rt::SpriteRenderer* tablePicture = nullptr;
  rt::SpriteRenderer* underSidePicture = nullptr;

 protected:
  void start() override;
};
