/*
 * Draws one cue on a shop card: name, rank, picture, stars and the four attributes, plus the glow
 * played on buying or upgrading. Values are handed in, so the card reads no profile itself.
 */
#include "economy/cue_card.h"

#include "runtime/game_object.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/tween/tween.h"
#include "ui/scene_parts.h"

void CueCard::ShowCue(const CueData& cue, std::int32_t stars) {
  setText(_nameText, cue.name);
  auto rank = static_cast<std::size_t>(cue.rank);
  // A rank or cue beyond its sprite list keeps the picture already shown.
  if (_rankImage && rank < _rankSprites.size()) _rankImage->sprite = _rankSprites[rank];
  auto index = static_cast<std::size_t>(cue.index);
  if (_cueImage && index < _cueSprites.size()) _cueImage->sprite = _cueSprites[index];
  ShowStars(stars);
}

void CueCard::ShowStars(std::int32_t golden) {
  for (std::size_t i = 0; i < _stars.size(); ++i) {
    if (!_stars[i]) continue;
    _stars[i]->sprite = static_cast<std::int32_t>(i) < golden ? _starGold : _starNormal;
    _stars[i]->setColor({1, 1, 1, 1});
  }
}

void CueCard::ShowAttributes(const CueStats& s) {
  setText(_forceText, std::to_string(s.force));
  setText(_aimText, std::to_string(s.aim));
  setText(_timeText, std::to_string(s.time));
  setText(_bonusText, std::to_string(s.bonus));
}

void CueCard::ShowAttribute(int which, std::int32_t value) {
  rt::Text* texts[] = {_forceText, _aimText, _timeText, _bonusText};
  if (which >= 0 && which < 4) setText(texts[which], std::to_string(value));
}

void CueCard::BuyEffect() {
  if (_cueImage) {
    rt::Transform& t = _cueImage->transform();
    rt::Tween::scale(t, buyScale, kEffectSeconds).link(*this);
    // The delay equals the first tween's length, so the return to normal size begins when that one
    // ends.
    rt::Tween::scale(t, 1.0f, kEffectSeconds).setDelay(kEffectSeconds).link(*this);
  }
  UpgradeEffect();
}

void CueCard::UpgradeEffect() {
  if (!_effect) return;
  rt::GameObject& glow = _effect->gameObject();
  glow.setActive(true);
  // Tweens left from an earlier effect must go first, or their fade would end by hiding the glow
  // in the middle of this one.
  rt::Tweens::of(glow.engine()).killTweensOf(glow);
  glow.transform().setLocalScale({0.6f, 0.6f, 1});
  rt::Tween::scale(glow.transform(), 1.2f, 2 * kEffectSeconds).setEase(rt::Ease::OutBack).link(*this);
  // The fade lasts 3 units against 2 for the growth, so the glow reaches full size before it
  // vanishes.
  rt::Tween::fade(*_effect, 0.0f, 3 * kEffectSeconds).from(1.0f).link(*this).onComplete([&glow] { glow.setActive(false); });
}
