#include "ui/notice_popup.h"

#include "runtime/render/text.h"

void NoticePopupBase::UpdateText(const std::string& text) {
  if (TextShowing) TextShowing->setText(text);
}
