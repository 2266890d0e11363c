#include "ui/rules_game_popup.h"

#include <string>

#include "runtime/game_object.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/ui/scroll_rect.h"
#include "ui/extra_reward.h"
#include "ui/scene_parts.h"

namespace {

std::string percent(int p) { return std::to_string(p) + "%"; }

std::string range(int a, int b) { return a == b ? std::to_string(a) : std::to_string(a) + "-" + std::to_string(b); }

// a rank the table cannot give
constexpr const char* kNone = "\u2014";

rt::Text* cell(rt::GameObject* column, const char* name) {
  if (!column) return nullptr;
  for (rt::Transform* c : column->transform().children()) {
    if (c->gameObject().name() == name) return c->gameObject().getComponent<rt::Text>();
  }
  return nullptr;
}

}  // namespace

void RulesGamePopup::awake() {
  setTabSprites(true);
  setActive(_rulesGameGroup, true);
  setActive(_rewardGameGroup, false);
  setActive(_allTablesGroup, false);
  setActive(_standardGroup, false);
  setActive(_advancedGroup, false);
}

void RulesGamePopup::setTabSprites(bool rulesSelected) {
  if (_listButtonSprites.size() < 2) return;
  if (_rulesImage) _rulesImage->sprite = _listButtonSprites[rulesSelected ? 1 : 0];
  if (_rewardImage) _rewardImage->sprite = _listButtonSprites[rulesSelected ? 0 : 1];
}

void RulesGamePopup::Show(bool value, _8BallRules rules) {
  if (rules == _8BallRules::Advanced) {
    setActive(_advancedGroup, value);
    if (_scrollRectAdvanceRulesGroup) _scrollRectAdvanceRulesGroup->setVerticalNormalizedPosition(1);
  } else if (rules == _8BallRules::Standard) {
    setActive(_standardGroup, value);
  }
  BasePopup::Show(value);
}

void RulesGamePopup::Show(bool value) {
  setActive(_standardGroup, false);
  setActive(_advancedGroup, false);
  BasePopup::Show(value);
}

void RulesGamePopup::SetState(int state, bool sound) {
  auto next = static_cast<RulesGamePopupState>(state);
  if (next == StateNow) return;
  if (next != RulesGamePopupState::Rules && next != RulesGamePopupState::Reward) return;
  if (sound) playClick();
  bool rules = next == RulesGamePopupState::Rules;
  setActive(_rulesGameGroup, rules);
  setActive(_rewardGameGroup, !rules && rewardPage() == _rewardGameGroup);
  setActive(_allTablesGroup, !rules && rewardPage() == _allTablesGroup);
  setTabSprites(rules);
  StateNow = next;
}

rt::GameObject* RulesGamePopup::rewardPage() const {
  return allTables_ && _allTablesGroup ? _allTablesGroup : _rewardGameGroup;
}

void RulesGamePopup::OnPressAllTablesInfo() {
  SetState(static_cast<int>(RulesGamePopupState::Rules), false);
  allTables_ = true;
  fillAllTables();
}

void RulesGamePopup::fillAllTables() {
  for (std::size_t i = 0; i < _allTablesColumns.size() && i < 4; ++i) {
    auto r = ExtraRewardRangeOf(static_cast<RoomName>(i));
    if (!r) continue;
    rt::GameObject* column = _allTablesColumns[i];
    setText(cell(column, "Gold"), range(r->goldMin, r->goldMax));
    setText(cell(column, "Gems"), range(r->gemMin, r->gemMax));
    auto chance = [](int p) { return p > 0 ? percent(p) : std::string(kNone); };
    setText(cell(column, "C"), chance(r->percentC));
    setText(cell(column, "B"), chance(r->percentB));
    setText(cell(column, "A"), chance(r->percentA));
    setText(cell(column, "S"), chance(r->percentS));
  }
}

void RulesGamePopup::OnPressMoreInfoButton(int index) {
  SetState(static_cast<int>(RulesGamePopupState::Rules), false);
  allTables_ = false;
  for (rt::GameObject* row : {_cueC, _cueB, _cueA, _cueS}) setActive(row, true);
  if (index < 0 || index > 3) return;
  auto r = ExtraRewardRangeOf(static_cast<RoomName>(index));
  if (!r) return;
  setText(_goldText, range(r->goldMin, r->goldMax));
  setText(_gemText, range(r->gemMin, r->gemMax));
  setText(_percentC, percent(r->percentC));
  setText(_percentB, percent(r->percentB));
  setText(_percentA, percent(r->percentA));
  setText(_percentS, percent(r->percentS));
  // a table that cannot give a rank does not list it
  setActive(_cueA, r->percentA > 0);
  setActive(_cueS, r->percentS > 0);
}
