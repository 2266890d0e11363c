#include "ui/setting_popup.h"

#include "economy/ads_controller.h"
#include "economy/data_manager.h"
#include "economy/iap_controller.h"
#include "economy/local_ads.h"
#include "economy/local_store.h"
#include "match/game_manager.h"
#include "runtime/render/text.h"
#include "match/game_manager.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/image.h"
#include "runtime/ui/input_field.h"
#include "ui/name_entry.h"

Notification<rt::AssetRef> SettingPopup::OnUpdateAvatar;
Notification<std::string> SettingPopup::OnUpdateName;

namespace {

// in hierarchy order, hidden holders included
void collectPictures(rt::GameObject& o, std::vector<rt::AssetRef>& out, bool self) {
  if (self) {
    if (auto* image = o.getComponent<rt::Image>()) out.push_back(image->sprite);
  }
  for (rt::Transform* c : o.transform().children()) collectPictures(c->gameObject(), out, true);
}

}  // namespace

void SettingPopup::awake() {
  _listAvatarSprite.clear();
  if (_listAvatarPrefabs) collectPictures(*_listAvatarPrefabs, _listAvatarSprite, false);
}

const rt::AssetRef* SettingPopup::pictureAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= _listAvatarSprite.size()) {
    rt::log::warn("settings: avatar {} is not one of the {} pictures of '{}'", index, _listAvatarSprite.size(),
                  gameObject().path());
    return nullptr;
  }
  return &_listAvatarSprite[static_cast<std::size_t>(index)];
}

void SettingPopup::start() {
  BasePopup::start();
  DataManager& profile = DataManager::Instance();
  if (_inputField) _inputField->setTextWithoutNotify(profile.NameUsing());
  const rt::AssetRef* current = pictureAt(profile.AvatarUsing());
  if (current && _avatarUsing) _avatarUsing->sprite = *current;
  for (std::size_t i = 0; i < _listAvatarButton.size() && i < _listAvatarSprite.size(); ++i) {
    if (_listAvatarButton[i]) _listAvatarButton[i]->sprite = _listAvatarSprite[i];
  }
  _HighLightCurrenAvatar(profile.AvatarUsing());
  if (current) {
    GameManager::Instance().avatarMy = *current;
    if (OnUpdateAvatar.HasListeners()) OnUpdateAvatar.Raise(*current);
  }
}

void SettingPopup::_HighLightCurrenAvatar(int index) {
  for (std::size_t i = 0; i < _listAvatarButton.size(); ++i) {
    if (!_listAvatarButton[i]) continue;
    float shade = static_cast<int>(i) == index ? 1.0f : kGreyShade;
    _listAvatarButton[i]->setColor({shade, shade, shade, 1});
  }
}

void SettingPopup::ChooseAvatar(int index) {
  playClick();
  const rt::AssetRef* picture = pictureAt(index);
  if (!picture) return;
  if (_avatarUsing) _avatarUsing->sprite = *picture;
  DataManager::Instance().AvatarUsing(index);
  _HighLightCurrenAvatar(index);
  GameManager::Instance().avatarMy = *picture;
  OnUpdateAvatar.Raise(*picture);
}

void SettingPopup::Show(bool value) {
  if (value && !_showing && _inputField) {
    _inputField->setTextWithoutNotify(DataManager::Instance().NameUsing());
    if (auto* entry = _inputField->gameObject().getComponent<NameEntry>()) entry->HideMessage();
  }
  if (value) showServiceSwitches();
  BasePopup::Show(value);
}

namespace {
LocalAds* localAds() {
  AdsController* ads = AdsController::Instance();
  return ads ? ads->gameObject().getComponent<LocalAds>() : nullptr;
}
LocalStore* localStore() {
  IAPController* iap = GameManager::Instance().IAPControl;
  return iap ? iap->gameObject().getComponent<LocalStore>() : nullptr;
}
}  // namespace

void SettingPopup::showServiceSwitches() {
  static const char* const kVideos[] = {"VIDEOS: READY", "VIDEOS: NONE", "VIDEOS: STOP"};
  if (LocalAds* ads = localAds(); ads && _videosLabel) _videosLabel->setText(kVideos[static_cast<int>(ads->Mode())]);
  if (LocalStore* store = localStore(); store && _paymentsLabel)
    _paymentsLabel->setText(store->PaymentsAccepted() ? "PAYMENTS: ACCEPT" : "PAYMENTS: DECLINE");
}

void SettingPopup::CycleVideos() {
  playClick();
  if (LocalAds* ads = localAds()) LocalAds::SetMode(static_cast<AdsMode>((static_cast<int>(ads->Mode()) + 1) % 3));
  showServiceSwitches();
}

void SettingPopup::TogglePayments() {
  playClick();
  if (LocalStore* store = localStore()) LocalStore::SetPaymentsAccepted(!store->PaymentsAccepted());
  showServiceSwitches();
}

void SettingPopup::EditName() {
  playClick();
  if (_inputField) _inputField->activateInputField();
}

void SettingPopup::OnEndEditName() {
  playClick();
  if (!_inputField) return;
  auto* entry = _inputField->gameObject().getComponent<NameEntry>();
  std::optional<std::string> name = entry ? entry->Accept() : std::optional<std::string>(TidyName(_inputField->text()));
  if (!name || name->empty()) return;
  if (_inputField->text() != *name) _inputField->setTextWithoutNotify(*name);
  // ending an edit without a change (closing the popup) renames nobody
  if (*name == DataManager::Instance().NameUsing()) return;
  RenamePlayer(*name);
}
