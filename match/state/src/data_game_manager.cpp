#include "match/data_game_manager.h"

#include <memory>

#include "runtime/game_object.h"
#include "runtime/log.h"

namespace {
std::unique_ptr<DataGameManager>& slot() {
  static std::unique_ptr<DataGameManager> instance;
  return instance;
}
}  // namespace

DataGameManager& DataGameManager::Instance() {
  auto& s = slot();
  if (!s) s.reset(new DataGameManager());
  return *s;
}

void DataGameManager::ResetInstance() { slot().reset(); }

std::optional<CueProperties> DataGameManager::GetCueProperties(int index) const {
  auto it = _dictCuePropertype.find(index);
  if (it == _dictCuePropertype.end()) return std::nullopt;
  return it->second;
}

void DataGameManager::AddBallUIToIndex(rt::GameObject* objectKey, int indexValue) {
  if (_dictBallUIToIndex.count(objectKey)) {
    rt::log::info("{} existed", objectKey ? objectKey->name() : std::string("null"));
    return;
  }
  _dictBallUIToIndex.emplace(objectKey, indexValue);
}

int DataGameManager::GetIndexBallUI(rt::GameObject* objectKey) const {
  auto it = _dictBallUIToIndex.find(objectKey);
  return it == _dictBallUIToIndex.end() ? 0 : it->second;
}

void DataGameManager::Reset() {
  whiteBall = nullptr;
  balls = {};
  pots = {};
  _dictBallUIToIndex.clear();
}
