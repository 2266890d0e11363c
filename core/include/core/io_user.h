#pragma once
// Built-in records of the local player and the eight computer players, loaded
// from the store when it is created.

#include <cstdint>
#include <string>

class IOUser {
 public:
  virtual ~IOUser() = default;

  const std::string& KeyName() const { return _KEY_NAME; }
  const std::string& KeyChip() const { return _KEY_CHIP; }
  const std::string& KeyAvatar() const { return _KEY_AVATAR; }
  const std::string& Chip() const { return _CHIP; }
  std::int32_t AvatarIndex() const { return _AVATAR_INDEX; }

 protected:
  IOUser(std::string keyName, std::string keyChip, std::string keyAvatar);
  /// Reads the chip and avatar keys through the store.
  void LoadCommon();

  std::string _KEY_NAME;
  std::string _KEY_CHIP;
  std::string _KEY_AVATAR;
  std::string _CHIP;
  std::int32_t _AVATAR_INDEX = 0;
};

class IOPlayer : public IOUser {
 public:
  IOPlayer();
  const std::string& Name() const { return _NAME; }

 private:
  std::string _NAME;
};

class IORobot : public IOUser {
 public:
  /// Robot number 1..8; its keys carry the number with two digits.
  explicit IORobot(int index);
  int Index() const { return _index; }
  std::int32_t Name() const { return _NAME; }
  std::int32_t NameIndex() const { return _NAME_INDEX; }

 private:
  int _index;
  std::int32_t _NAME = 0;
  std::int32_t _NAME_INDEX = -1;
};
