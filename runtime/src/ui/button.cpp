#include "runtime/ui/button.h"

namespace rt {

void Button::onPointerClick(PointerEventData&) {
  if (!isInteractable()) return;
  onClick.invoke();
}

}  // namespace rt
