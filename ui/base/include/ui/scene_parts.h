#pragma once
// Setting a scene part that a screen's document may leave out: a missing
// object or text (a null reference) is passed over.

#include <string>

#include "runtime/game_object.h"
#include "runtime/render/text.h"

inline void setActive(rt::GameObject* o, bool active) {
  if (o) o->setActive(active);
}

inline void setText(rt::Text* t, const std::string& s) {
  if (t) t->setText(s);
}
