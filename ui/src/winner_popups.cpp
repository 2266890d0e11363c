/*
 * Fills the winner scene's popups with reward figures, rank pictures and notices. The notice popup
 * has two faces, plain text or a reward panel, and each of its fill methods switches one on and
 * the other off, so the popup can be reused in any order. The info popup offers a rewarded ad and
 * falls back on the notice popup when none is ready.
 */
#include "ui/winner_popups.h"

#include "economy/ads_controller.h"
#include "economy/gold_format.h"
#include "match/static_strings.h"
#include "runtime/game_object.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "ui/scene_parts.h"

namespace {

void setPicture(rt::Image* image, const std::vector<rt::AssetRef>& list, RankCue rank) {
  // A rank past the end of the list keeps the present sprite: with 3 sprites, rank 3 changes
  // nothing. A negative rank becomes a huge index and is refused too.
  auto i = static_cast<std::size_t>(rank);
  if (image && i < list.size()) image->sprite = list[i];
}

}  // namespace

void NoticeWinnerPopup::UpdateText(const std::string& text, const std::string& title) {
  NoticePopupBase::UpdateText(text);
  setText(_titlePopup, title);
  if (_viewAdsComplete) _viewAdsComplete->setActive(false);
  if (TextShowing) TextShowing->gameObject().setActive(true);
}

void NoticeWinnerPopup::ViewAdsCompleted(RankCue rank, std::uint64_t quantityGold, std::uint64_t quantityGem,
                                         std::int32_t quantityPiece) {
  setText(_titlePopup, StaticStrings::CONGRATULATIONS);
  setPicture(_rankPiece, _listRankSprite, rank);
  setPicture(_rankButton, _listRankButtonSprite, rank);
  // Only gold goes through GoldFormat; gems and pieces are printed in full, so 5 gems read "+5"
  // and none reads "+0".
  setText(_quantityGold, "+" + GoldFormatUtils::GoldFormat(quantityGold));
  setText(_quantityGem, "+" + std::to_string(quantityGem));
  setText(_quantityPiece, "+" + std::to_string(quantityPiece));
  if (_viewAdsComplete) _viewAdsComplete->setActive(true);
  if (TextShowing) TextShowing->gameObject().setActive(false);
}

void MoreInfoPopup::UpdateInfo(std::uint64_t gold, std::uint64_t gem, std::int32_t quantityPiece, RankCue rankMark) {
  setText(_quantityGoldText, "+" + GoldFormatUtils::GoldFormat(gold));
  setText(_quantityGemText, "+" + std::to_string(gem));
  setText(_quantityPieceText, "+" + std::to_string(quantityPiece));
  setPicture(_rankMarkImage, _listRankSprite, rankMark);
  setPicture(_rankCueImage, _listRankButtonSprite, rankMark);
}

void MoreInfoPopup::OnPressWatchAds() {
  AdsController* ads = AdsController::Instance();
  // A missing ads controller is treated like an ad that is not ready, so the player gets the
  // notice either way.
  if (ads && ads->IsRewardBasedVideoReady()) {
    ads->ShowRewardBasedVideo();
    return;
  }
  if (_NoticeWinnerPopup) {
    _NoticeWinnerPopup->UpdateText(StaticStrings::noAdsAvailableSorry, StaticStrings::NOADSAVAILABLE);
    _NoticeWinnerPopup->Show(true);
  }
}
