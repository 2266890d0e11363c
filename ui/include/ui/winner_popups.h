#pragma once
// The two popups of the winner scene: what the extra reward would be
// (MoreInfoPopup, with the offer to watch a video for it), and the notice
// that tells what came of it (NoticeWinnerPopup).

#include <cstdint>
#include <string>
#include <vector>

#include "economy/name_cue.h"
#include "runtime/asset_ref.h"
#include "ui/notice_popups.h"

namespace rt {
class GameObject;
class Image;
class Text;
}  // namespace rt

class NoticeWinnerPopup : public NoticePopupBase {
 public:
  /// The reward panel.
  rt::GameObject* _viewAdsComplete = nullptr;
  rt::Image* _rankPiece = nullptr;
  rt::Image* _rankButton = nullptr;
  rt::Text* _quantityGold = nullptr;
  rt::Text* _quantityGem = nullptr;
  rt::Text* _quantityPiece = nullptr;
  rt::Text* _titlePopup = nullptr;
  /// Pictures by rank (C, B, A, S).
  std::vector<rt::AssetRef> _listRankSprite;
  std::vector<rt::AssetRef> _listRankButtonSprite;

  const char* typeName() const override { return "NoticeWinnerPopup"; }
  /// A message under a title, without the reward panel.
  void UpdateText(const std::string& text, const std::string& title);
  using NoticePopupBase::UpdateText;
  /// The reward panel with what the video gave.
  void ViewAdsCompleted(RankCue rank, std::uint64_t quantityGold, std::uint64_t quantityGem,
                        std::int32_t quantityPiece);
};

class MoreInfoPopup : public BasePopup {
 public:
  rt::Text* _quantityGoldText = nullptr;
  rt::Text* _quantityGemText = nullptr;
  rt::Text* _quantityPieceText = nullptr;
  rt::Image* _rankMarkImage = nullptr;
  rt::Image* _rankCueImage = nullptr;
  std::vector<rt::AssetRef> _listRankSprite;
  std::vector<rt::AssetRef> _listRankButtonSprite;
  NoticeWinnerPopup* _NoticeWinnerPopup = nullptr;

  const char* typeName() const override { return "MoreInfoPopup"; }
  void UpdateInfo(std::uint64_t gold, std::uint64_t gem, std::int32_t quantityPiece, RankCue rankMark);
  /// Plays the video for the extra reward, or says that none is available.
  void OnPressWatchAds();
};
