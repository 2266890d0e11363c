#pragma once
// How one cue looks in the shop: its name, rank badge, five stars, the four
// attribute values and its picture, with the small effects of buying and
// upgrading. A shop item and the information popup each hold one.

#include <cstdint>
#include <vector>

#include "economy/cue_catalogue.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class GameObject;
class Image;
class Text;
}  // namespace rt

class CueCard : public rt::Behaviour {
 public:
  static constexpr float kBuyScale = 1.1f;
  static constexpr float kEffectSeconds = 0.3f;

  rt::Text* _nameText = nullptr;
  rt::Image* _rankImage = nullptr;
  /// Five star pictures, first to last.
  std::vector<rt::Image*> _stars;
  rt::Text* _forceText = nullptr;
  rt::Text* _aimText = nullptr;
  rt::Text* _timeText = nullptr;
  rt::Text* _bonusText = nullptr;
  rt::Image* _cueImage = nullptr;
  /// The glow of an unlock or a new star (shown, then faded).
  rt::Image* _effect = nullptr;
  /// Rank badges C, B, A, S and the nine cue pictures.
  std::vector<rt::AssetRef> _rankSprites;
  std::vector<rt::AssetRef> _cueSprites;
  rt::AssetRef _starGold{"textures/star_gold.png"};
  rt::AssetRef _starNormal{"textures/star_empty.png"};
  /// How much larger a buy makes the picture for a moment.
  float buyScale = kBuyScale;

  const char* typeName() const override { return "CueCard"; }

  /// The cue's name, rank and picture, its first `stars` stars golden.
  void ShowCue(const CueData& cue, std::int32_t stars);
  void ShowStars(std::int32_t golden);
  void ShowAttributes(const CueStats& stats);
  void ShowAttribute(int which, std::int32_t value);
  /// The picture grows a little and settles, and the glow plays.
  void BuyEffect();
  /// The glow plays.
  void UpgradeEffect();
};
