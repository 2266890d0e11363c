#pragma once
// What happened during a shot, for tools that study shots and for tests:
// the first contact, cushion contacts and pots, with their simulated times.

#include <functional>
#include <string>

struct ShotEvent {
  enum class Kind { FirstContact, Cushion, Pot };
  Kind kind = Kind::Cushion;
  int ball = 0;     // 0 the cue ball, k ball k
  int other = 0;    // the ball met first (FirstContact)
  int pocket = 0;   // pocket number (Pot)
  double time = 0;  // seconds of game time
};

class ShotLog {
 public:
  using Recorder = std::function<void(const ShotEvent&)>;
  /// Installs the one listener (empty removes it).
  static void setRecorder(Recorder recorder);
  static void record(ShotEvent event);
  static const char* kindName(ShotEvent::Kind kind);
};
