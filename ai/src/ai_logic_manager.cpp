#include "ai/ai_logic_manager.h"

#include <algorithm>

#include "ai/ai_logic_util.h"
#include "match/data_game_manager.h"

AILogicManager& AILogicManager::Instance() {
  static AILogicManager* instance = new AILogicManager();
  return *instance;
}

AILogicManager::AILogicManager() {
  for (int i = 0; i < 15; ++i) _ballInTable.push_back(i);
}

void AILogicManager::RefillBallInTable() {
  _ballInTable.clear();
  const auto& balls = DataGameManager::Instance().balls;
  for (int i = 0; i < 15; ++i) {
    if (balls[static_cast<std::size_t>(i)]) _ballInTable.push_back(i);
  }
}

void AILogicManager::RemoveBallOwn(bool playerHaveType, bool ownSolid) {
  if (playerHaveType) {
    AILogicUtil::RemoveBallType(_ballInTable, ownSolid ? BallType::Solid : BallType::Stripe);
    // the group is gone: the eight (if still there) is the only target
    if (_ballInTable.size() < 2) return;
  }
  AILogicUtil::RemoveBallEight(_ballInTable);
}

bool AILogicManager::IsRightType(std::string_view tag) const {
  int index = AILogicUtil::GetIndexBallByTag(tag);
  return std::find(_ballInTable.begin(), _ballInTable.end(), index) != _ballInTable.end();
}

void AILogicManager::RemoveBall(int) {}
