#pragma once
// The stack of popups on screen, top first, so the back key can always
// close the dialog on top. One for the whole process.

#include <vector>

class BasePopup;

class PopupManager {
 public:
  /// The stack, created empty on first use.
  static PopupManager& Instance();

  /// At least one popup is on the stack.
  bool HavePopupShowing() const { return !_popupShowing.empty(); }
  /// Puts the popup on top.
  void AddPopupShow(BasePopup* popup);
  /// Drops the top entry, whichever popup it is.
  void RemovePopup();
  /// Hides the popup on top (its Show(false)); nothing on an empty stack.
  void CloseOnePopup();
  /// Empties the stack (a scene with popups is being built).
  void Reset() { _popupShowing.clear(); }
  /// Takes every entry of a popup that is going away off the stack.
  void Forget(const BasePopup* popup);

  /// Entry 0 is the top.
  const std::vector<BasePopup*>& popupShowing() const { return _popupShowing; }

 private:
  PopupManager() = default;
  std::vector<BasePopup*> _popupShowing;
};
