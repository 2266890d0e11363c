#pragma once
// Small text helpers every peer needs at the wire boundary.

#include <optional>
#include <string>
#include <string_view>

namespace proto {

/// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool validUtf8(std::string_view s);

/// True when valid UTF-8 with no control characters (below U+0020 or DEL).
bool printableUtf8(std::string_view s);

/// Standard base64 with padding.
std::string base64Encode(std::string_view bytes);
/// Strict decoding: canonical padding, no whitespace; nullopt otherwise.
std::optional<std::string> base64Decode(std::string_view text);

/// A plausible e-mail address: one "@", a non-empty local part of at most 64
/// bytes, a dotted domain of letters, digits and hyphens, no blanks.
bool plausibleEmail(std::string_view s);

}  // namespace proto
