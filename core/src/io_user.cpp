#include "core/io_user.h"

#include <fmt/format.h>

#include "core/io_manager.h"

IOUser::IOUser(std::string keyName, std::string keyChip, std::string keyAvatar)
    : _KEY_NAME(std::move(keyName)), _KEY_CHIP(std::move(keyChip)), _KEY_AVATAR(std::move(keyAvatar)) {}

void IOUser::LoadCommon() {
  IOManager& io = IOManager::Instance();
  _CHIP = io.GetString(_KEY_CHIP, "");
  _AVATAR_INDEX = io.GetInt(_KEY_AVATAR, 0);
}

IOPlayer::IOPlayer() : IOUser("KEY_PLAYER_NAME", "KEY_PLAYER_CHIP", "KEY_PLAYER_AVARTAR_INDEX") {
  _NAME = IOManager::Instance().GetString(_KEY_NAME, "");
  LoadCommon();
}

IORobot::IORobot(int index)
    : IOUser(fmt::format("KEY_ROBOT_{:02}_NAME_INDEX", index), fmt::format("KEY_ROBOT_{:02}_CHI", index),
             fmt::format("KEY_ROBOT_{:02}_AVARTAR_INDEX", index)),
      _index(index) {
  _NAME = IOManager::Instance().GetInt(_KEY_NAME, 0);
  LoadCommon();
}
