// Every parser of outside input: JSON documents, backend requests, room and
// chat messages. None may crash or accept a document it then cannot print.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <boost/beast/http.hpp>

#include "protocol/backend.h"
#include "protocol/limits.h"
#include "protocol/realtime.h"

namespace be = proto::backend;
namespace rt = proto::rt;

template <class T>
void tryParse(const proto::Json& j) {
  std::string why;
  if (auto r = T::parse(j, why)) (void)proto::dump(r->toJson());
}

// The bytes as an HTTP request, read with the server's limits.
void httpRequest(std::string_view text) {
  namespace http = boost::beast::http;
  http::request_parser<http::string_body> parser;
  parser.header_limit(8 * 1024);
  parser.body_limit(proto::limits::kHttpBody);
  parser.eager(true);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(text.data(), text.size()), ec);
  if (!ec && parser.is_done()) (void)proto::parseObject(parser.get().body());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  httpRequest(text);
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
