#include "match/shot_log.h"

#include "runtime/time.h"

namespace {
ShotLog::Recorder& recorder() {
  static ShotLog::Recorder r;
  return r;
}
}  // namespace

void ShotLog::setRecorder(Recorder r) { recorder() = std::move(r); }

void ShotLog::record(ShotEvent event) {
  if (!recorder()) return;
  event.time = rt::Time::time();
  recorder()(event);
}

const char* ShotLog::kindName(ShotEvent::Kind kind) {
  switch (kind) {
    case ShotEvent::Kind::FirstContact: return "firstContact";
    case ShotEvent::Kind::Cushion: return "cushion";
    case ShotEvent::Kind::Pot: return "pot";
  }
  return "?";
}
