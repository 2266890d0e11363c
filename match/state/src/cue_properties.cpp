#include "match/cue_properties.h"

#include "runtime/log.h"

void CueProperties::Debug() const {
  rt::log::info("Index: {}", Index);
  rt::log::info("Force: {}", Force);
  rt::log::info("Aim: {}", Aim);
  rt::log::info("Time: {}", Time);
  rt::log::info("Bonus: {}", Bonus);
}
