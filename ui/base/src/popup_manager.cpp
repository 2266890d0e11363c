#include "ui/popup_manager.h"

#include <algorithm>

#include "ui/base_popup.h"

PopupManager& PopupManager::Instance() {
  static PopupManager instance;
  return instance;
}

void PopupManager::AddPopupShow(BasePopup* popup) { _popupShowing.insert(_popupShowing.begin(), popup); }

void PopupManager::RemovePopup() {
  if (!_popupShowing.empty()) _popupShowing.erase(_popupShowing.begin());
}

void PopupManager::CloseOnePopup() {
  if (_popupShowing.empty()) return;
  _popupShowing.front()->Show(false);
}

void PopupManager::Forget(const BasePopup* popup) { std::erase(_popupShowing, popup); }
