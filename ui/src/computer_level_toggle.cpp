#include "ui/computer_level_toggle.h"

#include "match/game_manager.h"
#include "runtime/render/text.h"
#include "ui/audio_controller.h"

void ComputerLevelToggle::start() {
  GameManager::Instance().computerLevels[1] = ComputerLevel::Standard;
  Show();
}

void ComputerLevelToggle::Toggle() {
  AudioController::Play(0);
  ComputerLevel& level = GameManager::Instance().computerLevels[1];
  level = level == ComputerLevel::Pro ? ComputerLevel::Standard : ComputerLevel::Pro;
  Show();
}

void ComputerLevelToggle::Show() {
  bool pro = GameManager::Instance().computerLevel(2) == ComputerLevel::Pro;
  if (_label) _label->setText(pro ? kProLabel : kStandardLabel);
  if (_hint) _hint->setText(pro ? kProHint : kStandardHint);
}
