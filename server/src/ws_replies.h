#pragma once
// Answers the room and chat services send to one request message: an answer
// that carries the request's id back, and an error answer naming the request.

#include <string>

#include "protocol/realtime.h"
#include "ws_session.h"

namespace srv {

/// The request's "id", if it has one.
inline const proto::Json* idOf(const proto::Json& msg) {
  auto it = msg.find("id");
  return it == msg.end() ? nullptr : &*it;
}

/// An answer of the given operation to the request, carrying its id back.
inline proto::Json reply(const char* op, const proto::Json& msg) {
  proto::Json j = proto::rt::message(op);
  if (const proto::Json* id = idOf(msg)) j["id"] = *id;
  return j;
}

/// Refuses the request with an error code and the reason.
inline void fail(RoomPeer& s, const proto::Json& msg, const char* code, const std::string& why) {
  s.sendError(code, why, msg.value("op", ""), idOf(msg));
}

}  // namespace srv
