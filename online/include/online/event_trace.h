#pragma once
// A record of every room event this device sends and receives, for the
// benchmark that measures how long an event takes from one device to the
// other: one line per event, "s" (sent) or "r" (received), the code, its
// count of that code in that direction, and the wall clock in microseconds.
// Off unless POOL_EVENT_TRACE names a file.

namespace event_trace {

/// Opens the file POOL_EVENT_TRACE names, if any (once per process).
void openFromEnvironment();
void sent(int code);
void received(int code);

}  // namespace event_trace
