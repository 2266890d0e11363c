/*
 * Copies one cue's record into the object's fields, and hands each of the four added attributes to
 * ShowAttribute as it is stored, so the kept number and the shown one agree.
 */
#include "economy/cue_info_base.h"

void CueInfoBase::LoadFrom(const CueData& data) {
  IndexCue = static_cast<std::int32_t>(data.index);
  NameCue = data.name;
  RankIndex = static_cast<std::int32_t>(data.rank);
  // Any type other than Normal gets 0 here, whatever star the data holds.
  Star = data.type == CueType::Normal ? data.star : 0;
  AdditionalForce(data.base.force);
  AdditionalAim(data.base.aim);
  AdditionalTime(data.base.time);
  AdditionalBonus(data.base.bonus);
}

void CueInfoBase::AdditionalForce(std::int32_t value) {
  _additionalForce = value;
  ShowAttribute(CueAttribute::Force, value);
}

void CueInfoBase::AdditionalAim(std::int32_t value) {
  _additionalAim = value;
  ShowAttribute(CueAttribute::Aim, value);
}

void CueInfoBase::AdditionalTime(std::int32_t value) {
  _additionalTime = value;
  ShowAttribute(CueAttribute::Time, value);
}

void CueInfoBase::AdditionalBonus(std::int32_t value) {
  _additionalBonus = value;
  ShowAttribute(CueAttribute::Bonus, value);
}
