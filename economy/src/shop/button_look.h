/*
 * Switches a shop button between its two states by setting its interactable flag and tinting its
 * own image and the texts and images on its direct children; deeper descendants keep their colour.
 */
#pragma once
// The shop's buttons are white and pressable, or grey and not.

#include "runtime/game_object.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/ui/button.h"

inline void ShowButtonEnabled(rt::Button* button, bool enabled) {
  if (!button) return;
  button->setInteractable(enabled);
  rt::Color c = enabled ? rt::Color::white() : rt::Color{0.55f, 0.57f, 0.65f, 1};
  if (auto* image = button->gameObject().getComponent<rt::Image>()) image->setColor(c);
  for (rt::Transform* child : button->transform().children()) {
    if (auto* text = child->gameObject().getComponent<rt::Text>()) text->setColor(c);
    if (auto* image = child->gameObject().getComponent<rt::Image>()) image->setColor(c);
  }
}
