#pragma once
// The table lobby's choice of computer: the standard computer of the stake
// tables, or the Pro level. It starts on the standard computer every time the
// lobby opens, so the stake tables play the standard computer unless the
// player chooses otherwise; the choice is the computer's level for the next
// match at any table.

#include "runtime/behaviour.h"

namespace rt {
class Text;
}

class ComputerLevelToggle : public rt::Behaviour {
 public:
  /// The button's label and the line under it.
  rt::Text* _label = nullptr;
  rt::Text* _hint = nullptr;

  const char* typeName() const override { return "ComputerLevelToggle"; }

  /// Switches between the standard computer and the Pro.
  void Toggle();
  /// Shows the level chosen now.
  void Show();

  static constexpr const char* kStandardLabel = "COMPUTER: STANDARD";
  static constexpr const char* kProLabel = "COMPUTER: PRO";
  static constexpr const char* kStandardHint = "Tap to play the Pro: a strong computer that plans every shot";
  static constexpr const char* kProHint = "The Pro plans every shot, plays safe and runs out. Tap for the standard computer";

 protected:
  void start() override;
};
