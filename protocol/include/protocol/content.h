#pragma once
// Typed content of a room event: the eight kinds the game sends, with a
// compact binary encoding and a strict, bounds-checked decoder.
//
// Encoding: one kind byte, then the payload, all numbers little-endian.
//   0 none      (nothing)
//   1 int       int32
//   2 bool      one byte, 0 or 1
//   3 string    uint32 length, UTF-8 bytes
//   4 int array uint32 count, count x int32
//   5 vector3   3 x float32
//   6 vec array uint32 count, count x (3 x float32)
//   7 rotation  4 x float32 (x, y, z, w)
// Floats must be finite; nothing may follow the payload.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace proto {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

struct Rotation {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const Rotation&) const = default;
};

enum class ContentKind : std::uint8_t {
  None = 0,
  Int = 1,
  Bool = 2,
  String = 3,
  IntArray = 4,
  Vector3 = 5,
  Vector3Array = 6,
  Rotation = 7,
};

// The alternatives are in ContentKind order.
using Content = std::variant<std::monostate, std::int32_t, bool, std::string, std::vector<std::int32_t>, Vec3,
                             std::vector<Vec3>, Rotation>;

inline ContentKind kindOf(const Content& c) { return static_cast<ContentKind>(c.index()); }
const char* kindName(ContentKind k);

/// Appends the encoding of the content to out.
void encodeContent(const Content& content, std::string& out);
std::string encodeContent(const Content& content);

/// Decodes exactly one content filling all of the bytes. Returns nullopt and
/// sets why on any malformed, oversized or trailing input.
std::optional<Content> decodeContent(std::string_view bytes, std::string* why = nullptr);

}  // namespace proto
