#pragma once
// The menu's actions that buttons are bound to: a match against the
// computer at a stake, practice, the rename dialog and switching user. It
// also holds the stake table: which room each stake plays in.

#include <cstdint>
#include <map>
#include <string>

#include "match/enums.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class GameObject;
class InputField;
class Text;
}  // namespace rt
class BasePopup;
class NameEntry;
class NoticePopup;
class GiftPopup;

class InitMenuScript : public rt::Behaviour {
 public:
  static constexpr std::uint64_t kGiftGoldBelow = 200;

  rt::GameObject* matchPlayer = nullptr;
  rt::GameObject* backButtonMatchPlayers = nullptr;
  rt::GameObject* MatchPlayersCanvas = nullptr;
  rt::GameObject* menuCanvas = nullptr;
  rt::GameObject* tablesCanvas = nullptr;
  rt::GameObject* gameTitle = nullptr;
  /// The rename dialog.
  BasePopup* changeDialog = nullptr;
  /// The rename dialog's field (with its NameEntry, which says what is wrong).
  rt::InputField* inputNewName = nullptr;
  rt::GameObject* coinsText = nullptr;
  rt::GameObject* coinsTextShop = nullptr;
  rt::GameObject* coinsTab = nullptr;
  rt::GameObject* dialog = nullptr;
  NoticePopup* _NoticePopup = nullptr;
  GiftPopup* _GiftPopup = nullptr;
  /// The menu's settings document (the rename dialog's test-gold name).
  rt::AssetRef settingsDocument{"data/menu_settings.json"};
  /// Where switching user starts again.
  std::string startScene = "LoginSplash";
  /// Stake -> room.
  std::map<std::int32_t, RoomName> _dictPayoutToRoomName{
      {200, RoomName::MaCao}, {1000, RoomName::Paris}, {5000, RoomName::NewYork}, {20000, RoomName::Cairo}};

  const char* typeName() const override { return "InitMenuScript"; }

  /// The room a stake plays in; a stake not in the table plays in MaCao.
  RoomName RoomOfPayout(int payout) const;

  /// A match against the computer at the stake.
  void playOffline(int payout);
  /// A match for two players on this device.
  void practiceMode();
  void showSelectTableScene(bool challengeFriend);
  void backToMenuFromTableSelect();
  /// tableNumber = the number in the text of the object "TextTableNumber".
  void setTableNumber();
  void showChangeDialog();
  void changeUserName();
  /// Erases every stored setting and starts again with a new profile.
  void switchUser();

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  // the cue each side plays with: the player's from the shop, the computer's the first
  static void takeCues();
  NameEntry* nameEntry() const;
};
