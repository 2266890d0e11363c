#include "protocol/realtime.h"

#include "protocol/limits.h"
#include "protocol/text.h"
#include "protocol/version.h"

namespace proto::rt {

Json message(const char* op) { return Json{{"v", kProtocolVersion}, {"op", op}}; }

bool checkEnvelope(const Json& j, std::string& op, std::string& error, std::string& why) {
  auto v = j.find("v");
  if (v == j.end() || !v->is_number_integer()) {
    error = err::kInvalidMessage, why = "missing protocol version \"v\"";
    return false;
  }
  if (v->get<std::int64_t>() != kProtocolVersion) {
    error = err::kUnsupportedVersion, why = "this server speaks protocol version " + std::to_string(kProtocolVersion);
    return false;
  }
  auto o = j.find("op");
  if (o == j.end() || !o->is_string() || o->get_ref<const std::string&>().size() > 32) {
    error = err::kInvalidMessage, why = "missing operation \"op\"";
    return false;
  }
  op = o->get<std::string>();
  return true;
}

bool validProperties(const Json& props, std::string& why) {
  if (!props.is_object()) {
    why = "properties must be an object";
    return false;
  }
  if (props.size() > limits::kProperties) {
    why = "too many properties";
    return false;
  }
  for (const auto& [k, v] : props.items()) {
    if (k.empty() || k.size() > limits::kPropertyKey || !printableUtf8(k)) {
      why = "property names must be 1 to 32 bytes of printable text";
      return false;
    }
    bool ok = v.is_boolean() || (v.is_string() && v.get_ref<const std::string&>().size() <= limits::kPropertyString);
    if (v.is_number_integer()) {
      ok = v.is_number_unsigned() ? v.get<std::uint64_t>() <= INT32_MAX
                                  : v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
    }
    if (!ok) {
      why = "property \"" + k + "\" must be a 32-bit integer, a boolean or a string of at most 256 bytes";
      return false;
    }
  }
  return true;
}

Json RoomOptions::toJson() const {
  return Json{{"max_players", maxPlayers}, {"visible", visible},       {"open", open},
              {"lobby", lobby},            {"properties", properties}, {"lobby_properties", lobbyProperties}};
}

std::optional<RoomOptions> RoomOptions::parse(const Json& j, std::string& why) {
  Fields f(j);
  RoomOptions o;
  f.int32("max_players", o.maxPlayers, 1, limits::kMaxPlayers, false);
  f.boolean("visible", o.visible, false);
  f.boolean("open", o.open, false);
  f.str("lobby", o.lobby, 0, limits::kLobbyName, false);
  if (const Json* p = f.object("properties", false)) {
    std::string w;
    if (!validProperties(*p, w)) f.fail(w);
    else o.properties = *p;
  }
  if (const Json* lp = f.array("lobby_properties", false)) {
    if (lp->size() > limits::kProperties) f.fail("too many lobby properties");
    for (const auto& k : *lp) {
      if (!k.is_string() || k.get_ref<const std::string&>().empty() ||
          k.get_ref<const std::string&>().size() > limits::kPropertyKey) {
        f.fail("lobby properties must be property names");
        break;
      }
      o.lobbyProperties.push_back(k.get<std::string>());
    }
  }
  if (!f.ok()) {
    why = f.error();
    return std::nullopt;
  }
  return o;
}

std::optional<Player> Player::parse(const Json& j, std::string& why) {
  if (!j.is_object()) {
    why = "a player must be an object";
    return std::nullopt;
  }
  Fields f(j);
  Player p;
  f.int32("actor", p.actor, 1, INT32_MAX);
  f.str("name", p.name, 0, limits::kPlayerId);
  if (!f.ok()) {
    why = f.error();
    return std::nullopt;
  }
  return p;
}

Json RoomInfo::toJson() const {
  Json ps = Json::array();
  for (const auto& p : players) ps.push_back(p.toJson());
  return Json{{"name", name},   {"max_players", maxPlayers}, {"visible", visible}, {"lobby", lobby},
              {"properties", properties}, {"players", ps}, {"actor", actor},     {"master", master}};
}

std::optional<RoomInfo> RoomInfo::parse(const Json& j, std::string& why) {
  if (!j.is_object()) {
    why = "a room must be an object";
    return std::nullopt;
  }
  Fields f(j);
  RoomInfo r;
  f.str("name", r.name, 1, limits::kRoomName);
  f.int32("max_players", r.maxPlayers, 1, limits::kMaxPlayers);
  f.boolean("visible", r.visible, false);
  f.str("lobby", r.lobby, 0, limits::kLobbyName, false);
  f.int32("actor", r.actor, 0, INT32_MAX, false);
  f.int32("master", r.master, 0, INT32_MAX, false);
  if (const Json* p = f.object("properties", false)) r.properties = *p;
  if (const Json* ps = f.array("players", false)) {
    for (const auto& pj : *ps) {
      std::string w;
      auto p = Player::parse(pj, w);
      if (!p) {
        f.fail(w);
        break;
      }
      r.players.push_back(*p);
    }
  }
  if (!f.ok()) {
    why = f.error();
    return std::nullopt;
  }
  return r;
}

std::string contentToWire(const Content& c) { return base64Encode(encodeContent(c)); }

std::optional<Content> contentFromWire(const std::string& text, std::string* why) {
  if (text.size() > (limits::kContent + 2) / 3 * 4) {
    if (why) *why = "content too large";
    return std::nullopt;
  }
  auto bytes = base64Decode(text);
  if (!bytes) {
    if (why) *why = "content is not base64";
    return std::nullopt;
  }
  return decodeContent(*bytes, why);
}

}  // namespace proto::rt
