#pragma once
// The settings popup: the profile picture, chosen from a fixed set, and the
// display name. Both are stored in the profile and announced to the menu.

#include <string>
#include <vector>

#include "core/notification.h"
#include "runtime/asset_ref.h"
#include "ui/base_popup.h"

namespace rt {
class GameObject;
class Image;
class InputField;
class Text;
}  // namespace rt

class SettingPopup : public BasePopup {
 public:
  static constexpr float kGreyShade = 0.5f;

  rt::Image* _avatarUsing = nullptr;
  std::vector<rt::Image*> _listAvatarButton;
  /// The holder whose child images carry the avatar pictures, in order.
  rt::GameObject* _listAvatarPrefabs = nullptr;
  rt::InputField* _inputField = nullptr;
  /// The labels of the two switches of the game's own ad and store services.
  rt::Text* _videosLabel = nullptr;
  rt::Text* _paymentsLabel = nullptr;
  /// Filled when the popup wakes; the avatar index is a position here.
  std::vector<rt::AssetRef> _listAvatarSprite;

  /// Raised with the picture when the current avatar is set.
  static Notification<rt::AssetRef> OnUpdateAvatar;
  /// Raised with the name when the player was renamed.
  static Notification<std::string> OnUpdateName;

  const char* typeName() const override { return "SettingPopup"; }

  /// Opening shows the profile's name as it is now (it may have been
  /// renamed elsewhere since the popup started).
  void Show(bool value) override;
  void ChooseAvatar(int index);
  /// Gives the name field the keyboard.
  void EditName();
  /// Makes the field's text the player's name; an empty name is refused
  /// with the reason under the field, and the profile keeps its name.
  void OnEndEditName();
  /// The game's own videos: ready, then no video to show, then a video that
  /// stops half-way, then ready again.
  void CycleVideos();
  /// The game's own store: payments go through, or are declined.
  void TogglePayments();

 protected:
  void awake() override;
  void start() override;

 private:
  void _HighLightCurrenAvatar(int index);
  /// The picture at index, or none (with a log line) outside the list.
  const rt::AssetRef* pictureAt(int index) const;
  void showServiceSwitches();
};
