#pragma once
// The generic notice: a message with a title and an OK button. Every screen
// that tells the player something short (not enough gold, no video) uses one.

#include <string>

#include "ui/base_popup.h"

namespace rt {
class Text;
}

class NoticePopupBase : public BasePopup {
 public:
  /// The message text.
  rt::Text* TextShowing = nullptr;

  const char* typeName() const override { return "NoticePopupBase"; }
  /// Sets the message; callers then show the popup.
  virtual void UpdateText(const std::string& text);
  /// Sets the message and shows the popup.
  void Tell(const std::string& text) {
    UpdateText(text);
    Show(true);
  }
};

class NoticePopup : public NoticePopupBase {
 public:
  const char* typeName() const override { return "NoticePopup"; }
};
