#pragma once
// The data every cue shop item carries. The shop's items derive from it and
// show an attribute whenever it changes (ShowAttribute).

#include <cstdint>
#include <string>

#include "economy/cue_catalogue.h"

enum class CueAttribute { Force, Aim, Time, Bonus };

class CueInfoBase {
 public:
  virtual ~CueInfoBase() = default;

  /// Takes the cue's identity and base attributes from the catalogue.
  void LoadFrom(const CueData& data);

  std::int32_t AdditionalForce() const { return _additionalForce; }
  void AdditionalForce(std::int32_t value);
  std::int32_t AdditionalAim() const { return _additionalAim; }
  void AdditionalAim(std::int32_t value);
  std::int32_t AdditionalTime() const { return _additionalTime; }
  void AdditionalTime(std::int32_t value);
  std::int32_t AdditionalBonus() const { return _additionalBonus; }
  void AdditionalBonus(std::int32_t value);

  /// The four attributes (shop scale).
  CueStats Attributes() const { return {_additionalForce, _additionalAim, _additionalTime, _additionalBonus}; }

  std::int32_t IndexCue = 0;
  std::string NameCue;
  std::int32_t RankIndex = 0;
  std::int32_t Star = 0;

 protected:
  /// Writes an attribute's decimal value into its text; the item's display.
  virtual void ShowAttribute(CueAttribute /*which*/, std::int32_t /*value*/) {}

 private:
  std::int32_t _additionalForce = 0;
  std::int32_t _additionalAim = 0;
  std::int32_t _additionalTime = 0;
  std::int32_t _additionalBonus = 0;
};
