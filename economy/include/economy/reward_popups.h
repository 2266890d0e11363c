#pragma once
// The popups around the rewards: the one that announces every wheel and
// daily prize (NoticeDailyRewardPopup: gold, gems, a cue piece, or an opened
// chest), and the chest information popup (what a chest can give and how
// likely).

#include <cstdint>
#include <vector>

#include "economy/chest_reward_manager.h"
#include "economy/currency.h"
#include "economy/prize.h"
#include "runtime/asset_ref.h"
#include "runtime/math.h"
#include "ui/notice_popup.h"

namespace rt {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace rt

class NoticeDailyRewardPopup : public NoticePopupBase {
 public:
  rt::Text* _titlePopup = nullptr;
  /// The currency-or-piece group and the chest group.
  rt::GameObject* _currManager = nullptr;
  rt::GameObject* _chestManager = nullptr;
  rt::RectTransform* _lightRectTransform = nullptr;
  rt::Image* _chestImage = nullptr;
  rt::Image* _cueIconImage = nullptr;
  rt::Image* _rankIconImage = nullptr;
  rt::GameObject* _currObject = nullptr;
  rt::GameObject* _pieceObject = nullptr;
  rt::Image* _currencyImage = nullptr;
  rt::Text* _quantityCurrency = nullptr;
  rt::Text* _quantityPiece = nullptr;
  rt::Image* _cueIconImageInCurr = nullptr;
  rt::Image* _rankIconImageInCurr = nullptr;
  rt::AssetRef _goldSprites{"textures/coin.png"};
  rt::AssetRef _gemSprites{"textures/gem.png"};
  /// Open chests by NameChest; cue icons by cue - 5; rank icons by RankCue.
  std::vector<rt::AssetRef> _chestOnSprites;
  std::vector<rt::AssetRef> _cueIconSprites;
  std::vector<rt::AssetRef> _rankIconSprites;
  /// The glow behind each chest.
  std::vector<rt::Vec3> _localPositionOfLights{{0, 10, 0}, {-20, 25, 0}, {-20, 30, 0}};
  static constexpr rt::Color kGoldQuantity{1, 0.8784314f, 0.30980393f, 1};

  const char* typeName() const override { return "NoticeDailyRewardPopup"; }

  void UpdateCurrShow(NameCurrency nameCurrency, std::uint64_t quantity);
  void UpdatePieceShow(NameCue nameCue, RankCue rankCue, std::int32_t quantityPiece);
  void UpdateChestShow(NameChest nameChest, NameCue nameCue, RankCue rankCue);
  /// A plain notice: the title "NOTICE" and the text.
  void UpdateText(const std::string& text) override;
  /// Shows what a paid prize gave.
  void ShowPrize(const PaidPrize& paid);

 private:
  void title(const std::string& text);
};

class ChestInfoPopup : public BasePopup {
 public:
  rt::Text* _titleNameChest = nullptr;
  rt::Text* _percent1 = nullptr;
  rt::Text* _percent2 = nullptr;
  rt::Image* _cueIconImage1 = nullptr;
  rt::Image* _cueIconImage2 = nullptr;
  rt::Image* _rankIconImage1 = nullptr;
  rt::Image* _rankIconImage2 = nullptr;
  rt::Image* _chestImage = nullptr;
  std::vector<rt::AssetRef> _chestOffSprites;
  std::vector<rt::AssetRef> _cueIconSprites;
  std::vector<rt::AssetRef> _rankIconSprites;

  const char* typeName() const override { return "ChestInfoPopup"; }
  /// Chest 0-2: its picture, name, and its two outcomes with their chances.
  void UpdateChestReward(int indexchest);
  /// The same, then shows the popup (for buttons).
  void ShowChest(int indexchest);
};
