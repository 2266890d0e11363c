#include "protocol/json_fields.h"

#include <cmath>

#include "protocol/limits.h"
#include "protocol/text.h"

namespace proto {

namespace {

// Nesting is measured before parsing, so a hostile document cannot make the
// parser or the destructor recurse deeply.
bool depthWithin(std::string_view s, std::size_t max) {
  std::size_t depth = 0;
  bool inString = false, escaped = false;
  for (char c : s) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      if (++depth > max) return false;
    } else if (c == '}' || c == ']') {
      if (depth > 0) --depth;
    }
  }
  return true;
}

}  // namespace

std::optional<Json> parseObject(std::string_view text, std::string* why) {
  auto failWith = [&](const char* m) -> std::optional<Json> {
    if (why) *why = m;
    return std::nullopt;
  };
  if (!depthWithin(text, limits::kJsonDepth)) return failWith("JSON nested too deeply");
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return failWith("malformed JSON");
  if (!j.is_object()) return failWith("the document must be a JSON object");
  return j;
}

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

const Json* Fields::find(const char* key, bool required) {
  auto it = j_.find(key);
  if (it == j_.end() || it->is_null()) {
    if (required) fail(std::string("missing field \"") + key + "\"");
    return nullptr;
  }
  return &*it;
}

bool Fields::str(const char* key, std::string& out, std::size_t minLen, std::size_t maxLen, bool required) {
  const Json* v = find(key, required);
  if (!v) return false;
  if (!v->is_string()) {
    fail(std::string("field \"") + key + "\" must be a string");
    return false;
  }
  const auto& s = v->get_ref<const std::string&>();
  if (s.size() < minLen || s.size() > maxLen || !printableUtf8(s)) {
    fail(std::string("field \"") + key + "\" must be " + std::to_string(minLen) + " to " + std::to_string(maxLen) +
         " bytes of printable text");
    return false;
  }
  out = s;
  return true;
}

bool Fields::text(const char* key, std::string& out, std::size_t maxLen, bool required) {
  const Json* v = find(key, required);
  if (!v) return false;
  if (!v->is_string() || v->get_ref<const std::string&>().size() > maxLen ||
      !validUtf8(v->get_ref<const std::string&>())) {
    fail(std::string("field \"") + key + "\" must be a text of at most " + std::to_string(maxLen) + " bytes");
    return false;
  }
  out = v->get_ref<const std::string&>();
  return true;
}

bool Fields::boolean(const char* key, bool& out, bool required) {
  const Json* v = find(key, required);
  if (!v) return false;
  if (!v->is_boolean()) {
    fail(std::string("field \"") + key + "\" must be true or false");
    return false;
  }
  out = v->get<bool>();
  return true;
}

bool Fields::int32(const char* key, std::int32_t& out, std::int64_t min, std::int64_t max, bool required) {
  const Json* v = find(key, required);
  if (!v) return false;
  std::int64_t n = 0;
  bool isInt = v->is_number_integer();
  if (isInt) {
    if (v->is_number_unsigned()) {
      auto u = v->get<std::uint64_t>();
      isInt = u <= static_cast<std::uint64_t>(INT64_MAX);
      n = static_cast<std::int64_t>(u);
    } else {
      n = v->get<std::int64_t>();
    }
  }
  if (!isInt || n < min || n > max) {
    fail(std::string("field \"") + key + "\" must be an integer from " + std::to_string(min) + " to " +
         std::to_string(max));
    return false;
  }
  out = static_cast<std::int32_t>(n);
  return true;
}

bool Fields::number(const char* key, double& out, double min, double max, bool required) {
  const Json* v = find(key, required);
  if (!v) return false;
  double d = v->is_number() ? v->get<double>() : NAN;
  if (!(d >= min && d <= max)) {
    fail(std::string("field \"") + key + "\" must be a number from " + std::to_string(min) + " to " +
         std::to_string(max));
    return false;
  }
  out = d;
  return true;
}

const Json* Fields::object(const char* key, bool required) {
  const Json* v = find(key, required);
  if (!v) return nullptr;
  if (!v->is_object()) {
    fail(std::string("field \"") + key + "\" must be an object");
    return nullptr;
  }
  return v;
}

const Json* Fields::array(const char* key, bool required) {
  const Json* v = find(key, required);
  if (!v) return nullptr;
  if (!v->is_array()) {
    fail(std::string("field \"") + key + "\" must be an array");
    return nullptr;
  }
  return v;
}

}  // namespace proto
