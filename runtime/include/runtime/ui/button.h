#pragma once
// A button: onClick runs when a press that began on it is released over it
// (a drag taken over by a scroll view is no click), while it is interactable.

#include "runtime/ui/selectable.h"
#include "runtime/ui/ui_event.h"

namespace rt {

class Button : public Selectable, public PointerClickHandler {
 public:
  UiEvent<> onClick;

  const char* typeName() const override { return "Button"; }
  void onPointerClick(PointerEventData& e) override;
  /// Document-bound calls of onClick.
  void setOnClickCalls(std::vector<PersistentCall> calls) { onClick.calls = std::move(calls); }
};

}  // namespace rt
