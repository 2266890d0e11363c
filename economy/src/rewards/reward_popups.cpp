/*
 * Fills the reward popup and the chest information popup. ShowPrize picks the display by prize
 * kind: currency and pieces share one panel with two inner objects, chests have another, and plain
 * notices use a text. As one popup serves them in turn, each display method switches its own part
 * on and the other panels off. Most pictures come from sprite lists indexed by chest, rank or cue.
 */
#include "economy/reward_popups.h"

#include "economy/gold_format.h"
#include "runtime/game_object.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/ui/rect_transform.h"
#include "ui/scene_parts.h"

namespace {

// A missing image or an index outside the list leaves the present picture in place.
void setPicture(rt::Image* image, const std::vector<rt::AssetRef>& list, int index) {
  if (image && index >= 0 && static_cast<std::size_t>(index) < list.size()) image->sprite = list[static_cast<std::size_t>(index)];
}
// Wooden gets icon 0; the normal cues before it give negative numbers, which setPicture ignores.
int cueIcon(NameCue cue) { return static_cast<int>(cue) - static_cast<int>(NameCue::Wooden); }

}  // namespace

// ---------------------------------------------------------------- the reward popup

void NoticeDailyRewardPopup::title(const std::string& text) { setText(_titlePopup, text); }

void NoticeDailyRewardPopup::UpdateCurrShow(NameCurrency currency, std::uint64_t quantity) {
  title("CONGRATULATIONS");
  setActive(_currManager, true);
  setActive(_chestManager, false);
  setActive(TextShowing ? &TextShowing->gameObject() : nullptr, false);
  // Piece and currency sit under the same _currManager, so the inner object not wanted has to be
  // hidden too.
  setActive(_pieceObject, false);
  setActive(_currObject, true);
  bool gold = currency == NameCurrency::GOLD;
  if (_currencyImage) {
    _currencyImage->sprite = gold ? _goldSprites : _gemSprites;
    float s = gold ? 1.5f : 2.0f;
    _currencyImage->transform().setLocalScale({s, s, 1});
  }
  if (_quantityCurrency) {
    _quantityCurrency->setColor(gold ? kGoldQuantity : rt::Color::white());
    // Gems take the gold format as well: 3 shows as "+3", 12345 as "+12.3K".
    _quantityCurrency->setText("+" + GoldFormatUtils::GoldFormat(quantity));
  }
}

void NoticeDailyRewardPopup::UpdatePieceShow(NameCue cue, RankCue rank, std::int32_t quantityPiece) {
  title("CONGRATULATIONS");
  setActive(_currManager, true);
  setActive(_chestManager, false);
  setActive(TextShowing ? &TextShowing->gameObject() : nullptr, false);
  setActive(_currObject, false);
  setActive(_pieceObject, true);
  setPicture(_rankIconImageInCurr, _rankIconSprites, static_cast<int>(rank));
  setText(_quantityPiece, "+" + std::to_string(quantityPiece));
  if (TypeOf(cue) == CueType::Collection) setPicture(_cueIconImageInCurr, _cueIconSprites, cueIcon(cue));
}

void NoticeDailyRewardPopup::UpdateChestShow(NameChest chest, NameCue cue, RankCue rank) {
  title("CONGRATULATIONS");
  setActive(_chestManager, true);
  setActive(_currManager, false);
  setActive(TextShowing ? &TextShowing->gameObject() : nullptr, false);
  setPicture(_chestImage, _chestOnSprites, static_cast<int>(chest));
  auto c = static_cast<std::size_t>(chest);
  // A negative chest casts to a huge index and fails this test, so the light stays where it was.
  if (_lightRectTransform && c < _localPositionOfLights.size())
    _lightRectTransform->setAnchoredPosition(_localPositionOfLights[c].xy());
  setPicture(_rankIconImage, _rankIconSprites, static_cast<int>(rank));
  if (TypeOf(cue) == CueType::Collection) setPicture(_cueIconImage, _cueIconSprites, cueIcon(cue));
}

void NoticeDailyRewardPopup::UpdateText(const std::string& text) {
  title("NOTICE");
  setActive(_currManager, false);
  setActive(_chestManager, false);
  setActive(TextShowing ? &TextShowing->gameObject() : nullptr, true);
  NoticePopupBase::UpdateText(text);
}

void NoticeDailyRewardPopup::ShowPrize(const PaidPrize& paid) {
  switch (paid.prize.kind) {
    case Prize::Kind::Gold: UpdateCurrShow(NameCurrency::GOLD, paid.prize.amount); break;
    case Prize::Kind::Gem: UpdateCurrShow(NameCurrency::GEM, paid.prize.amount); break;
    case Prize::Kind::Chest: UpdateChestShow(paid.prize.chest, paid.cue, paid.rank); break;
    // PayPrize adds a single piece, hence the 1.
    case Prize::Kind::Piece: UpdatePieceShow(paid.cue, paid.rank, 1); break;
  }
}

// ---------------------------------------------------------------- chest information

void ChestInfoPopup::UpdateChestReward(int indexchest) {
  // setPicture does its own range check; the test after it protects the kTitles lookup and the
  // rank casts.
  setPicture(_chestImage, _chestOffSprites, indexchest);
  if (indexchest < 0 || indexchest > 2) return;
  static const char* const kTitles[] = {"RARE CHEST", "EPIC CHEST", "LEGENDARY CHEST"};
  setText(_titleNameChest, kTitles[indexchest]);
  // Fixed texts that do not follow kLowerRankChance; a change to the odds has to be made here as
  // well.
  setText(_percent1, "70%");
  setText(_percent2, "30%");
  auto chest = static_cast<NameChest>(indexchest);
  RankCue low = ChestRewardManager::LowerRank(chest), high = ChestRewardManager::HigherRank(chest);
  // Ranks serve as cue icon indexes because CueOfRank pairs rank C with Wooden, icon 0, and so on.
  // The epic chest, 1, shows icons 1 and 2 with ranks B and A.
  setPicture(_cueIconImage1, _cueIconSprites, static_cast<int>(low));
  setPicture(_cueIconImage2, _cueIconSprites, static_cast<int>(high));
  setPicture(_rankIconImage1, _rankIconSprites, static_cast<int>(low));
  setPicture(_rankIconImage2, _rankIconSprites, static_cast<int>(high));
}

void ChestInfoPopup::ShowChest(int indexchest) {
  UpdateChestReward(indexchest);
  Show(true);
}
