#pragma once
// Strict reading of JSON objects at the wire boundary: bounded depth, exact
// types, bounded sizes, valid UTF-8. The first problem found is kept as a
// message for the error answer.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace proto {

using Json = nlohmann::json;

/// Parses a document that must be one JSON object, nested at most
/// limits::kJsonDepth deep. Returns nullopt and the reason otherwise.
std::optional<Json> parseObject(std::string_view text, std::string* why = nullptr);

/// Serialises without throwing: invalid UTF-8 would be replaced, never sent.
std::string dump(const Json& j);

class Fields {
 public:
  explicit Fields(const Json& object) : j_(object) {}

  /// A string field of minLen..maxLen bytes of printable UTF-8.
  bool str(const char* key, std::string& out, std::size_t minLen, std::size_t maxLen, bool required = true);
  /// Like str but any valid UTF-8 (line breaks and tabs allowed).
  bool text(const char* key, std::string& out, std::size_t maxLen, bool required = true);
  bool boolean(const char* key, bool& out, bool required = true);
  bool int32(const char* key, std::int32_t& out, std::int64_t min, std::int64_t max, bool required = true);
  bool number(const char* key, double& out, double min, double max, bool required = true);
  /// A nested object; nullptr when absent (and not required) or wrong.
  const Json* object(const char* key, bool required = true);
  const Json* array(const char* key, bool required = true);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  void fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
  }

 private:
  const Json* find(const char* key, bool required);
  const Json& j_;
  std::string error_;
};

}  // namespace proto
