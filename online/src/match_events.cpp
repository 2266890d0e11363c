#include "online/match_events.h"

#include "online/online_services.h"

namespace match_events {

namespace {

struct Waiting {
  NameEventRaise code;
  std::optional<proto::Content> content;
  double lastSent = -1e9;
};

// the four aiming states, in the order they are flushed
std::array<Waiting, 4>& states() {
  static std::array<Waiting, 4> s{{{NameEventRaise::SyncRotateCue, std::nullopt},
                                   {NameEventRaise::SyncCuePositionShot, std::nullopt},
                                   {NameEventRaise::CueSpinSync, std::nullopt},
                                   {NameEventRaise::OpponentMoveWhiteBall, std::nullopt}}};
  return s;
}

int& sent() {
  static int n = 0;
  return n;
}

Waiting* stateOf(NameEventRaise code) {
  for (Waiting& w : states())
    if (w.code == code) return &w;
  return nullptr;
}

void send(Waiting& w, double now) {
  if (!w.content) return;
  if (RaiseRoomEvent(w.code, *w.content)) ++sent();
  w.content.reset();
  w.lastSent = now;
}

}  // namespace

void raiseAiming(NameEventRaise code, const proto::Content& content, double now) {
  Waiting* w = stateOf(code);
  if (!w) {
    raise(code, content);
    return;
  }
  w->content = content;
  if (now - w->lastSent >= 1.0 / kAimingRate) send(*w, now);
}

void tick(double now) {
  for (Waiting& w : states())
    if (w.content && now - w.lastSent >= 1.0 / kAimingRate) send(w, now);
}

bool raise(NameEventRaise code, const proto::Content& content) {
  for (Waiting& w : states()) send(w, w.lastSent);
  bool ok = RaiseRoomEvent(code, content);
  if (ok) ++sent();
  return ok;
}

void clear() {
  for (Waiting& w : states()) {
    w.content.reset();
    w.lastSent = -1e9;
  }
  sent() = 0;
}

int sentCount() { return sent(); }

}  // namespace match_events
