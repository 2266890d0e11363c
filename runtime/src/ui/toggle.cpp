#include "runtime/ui/toggle.h"

#include <algorithm>

#include "runtime/render/graphic.h"

namespace rt {

void Toggle::start() { showGraphic(); }

void Toggle::onEnable() {
  Selectable::onEnable();
  if (group) group->registerToggle(*this);
  showGraphic();
}

void Toggle::onDisable() {
  if (group) group->unregisterToggle(*this);
  Selectable::onDisable();
}

void Toggle::showGraphic() {
  if (graphic) graphic->setEnabled(isOn_);
}

void Toggle::setIsOn(bool on, bool notify) {
  if (on == isOn_) return;
  // the last toggle on in a group that must keep one stays on
  if (!on && group && !group->allowSwitchOff && isActiveAndEnabled()) {
    auto active = group->activeToggles();
    if (active.size() == 1 && active.front() == this) return;
  }
  isOn_ = on;
  showGraphic();
  if (on && group && isActiveAndEnabled()) group->turnedOn(*this, notify);
  if (notify) onValueChanged.invoke(on);
}

void Toggle::onPointerClick(PointerEventData&) {
  if (!isInteractable()) return;
  setIsOn(!isOn_);
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles_) {
    if (t->isOn()) out.push_back(t);
  }
  return out;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
  bool keep = allowSwitchOff;
  allowSwitchOff = true;
  for (Toggle* t : std::vector<Toggle*>(toggles_)) t->setIsOn(false, notify);
  allowSwitchOff = keep;
}

void ToggleGroup::onDestroy() {
  // the toggles outlive their group: they become ungrouped
  for (Toggle* t : toggles_) {
    if (t->group == this) t->group = nullptr;
  }
  toggles_.clear();
}

void ToggleGroup::registerToggle(Toggle& t) {
  if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.push_back(&t);
  // one on at most: a toggle joining while on turns the others off
  if (t.isOn()) turnedOn(t, false);
}

void ToggleGroup::unregisterToggle(Toggle& t) { toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), &t), toggles_.end()); }

void ToggleGroup::turnedOn(Toggle& on, bool notify) {
  bool keep = allowSwitchOff;
  allowSwitchOff = true;
  for (Toggle* t : std::vector<Toggle*>(toggles_)) {
    if (t != &on) t->setIsOn(false, notify);
  }
  allowSwitchOff = keep;
}

}  // namespace rt
