// Every parser of outside input: JSON documents, backend requests, room and
// chat messages. None may crash or accept a document it then cannot print.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "protocol/backend.h"
#include "protocol/realtime.h"

namespace be = proto::backend;
namespace rt = proto::rt;

template <class T>
void tryParse(const proto::Json& j) {
  std::string why;
  if (auto r = T::parse(j, why)) (void)proto::dump(r->toJson());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto j = proto::parseObject(text);
  if (!j) return 0;
  tryParse<be::LoginCustomRequest>(*j);
  tryParse<be::LoginEmailRequest>(*j);
  tryParse<be::RegisterRequest>(*j);
  tryParse<be::RecoveryRequest>(*j);
  tryParse<be::RecoveryResetRequest>(*j);
  tryParse<be::GetUserDataRequest>(*j);
  tryParse<be::UpdateUserDataRequest>(*j);
  tryParse<be::DisplayNameRequest>(*j);
  tryParse<be::FriendRequest>(*j);
  tryParse<be::ServiceTokenRequest>(*j);
  tryParse<be::LoginAnswer>(*j);
  tryParse<be::UserDataAnswer>(*j);
  tryParse<be::FriendsAnswer>(*j);
  tryParse<rt::RoomOptions>(*j);
  tryParse<rt::RoomInfo>(*j);
  std::string op, code, why;
  if (rt::checkEnvelope(*j, op, code, why)) {
    (void)rt::validProperties(j->value("properties", proto::Json::object()), why);
    if (auto it = j->find("content"); it != j->end() && it->is_string()) (void)rt::contentFromWire(it->get<std::string>());
  }
  return 0;
}
