#pragma once
// An on/off switch: a click flips isOn, shows or hides its check graphic and
// raises onValueChanged. Toggles in one ToggleGroup are exclusive: turning
// one on turns the others off, and unless allowSwitchOff the one that is on
// cannot be turned off by clicking it.

#include <vector>

#include "runtime/component.h"
#include "runtime/ui/selectable.h"
#include "runtime/ui/ui_event.h"

namespace rt {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
 public:
  /// Shown while on (the check mark).
  Graphic* graphic = nullptr;
  ToggleGroup* group = nullptr;
  UiEvent<bool> onValueChanged;

  const char* typeName() const override { return "Toggle"; }

  bool isOn() const { return isOn_; }
  /// Sets the state; notify false changes it silently (loading a setting).
  void setIsOn(bool on, bool notify = true);
  void setOnValueChangedCalls(std::vector<PersistentCall> calls) { onValueChanged.calls = std::move(calls); }
  void setIsOnField(bool on) { isOn_ = on; }
  void onPointerClick(PointerEventData& e) override;

 protected:
  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void showGraphic();
  bool isOn_ = true;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  const char* typeName() const override { return "ToggleGroup"; }

  /// The toggles that are on.
  std::vector<Toggle*> activeToggles() const;
  bool anyTogglesOn() const { return !activeToggles().empty(); }
  void setAllTogglesOff(bool notify = true);

 protected:
  void onDestroy() override;

 private:
  friend class Toggle;
  void registerToggle(Toggle& t);
  void unregisterToggle(Toggle& t);
  void turnedOn(Toggle& t, bool notify);
  std::vector<Toggle*> toggles_;
};

}  // namespace rt
