#pragma once
// UTF-8 text as players see it: characters are user-perceived characters
// (a base letter with its combining marks, e.g. Thai vowel and tone marks,
// accents, emoji with modifiers or joiners, flag pairs), so limits and
// editing never split a letter from its marks or a code point in two.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::utf8 {

/// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool valid(std::string_view text);
/// The text with every ill-formed byte sequence dropped.
std::string sanitize(std::string_view text);
/// Decodes the code points of well-formed text.
std::vector<char32_t> decode(std::string_view text);
std::string encode(char32_t cp);
/// Byte offsets where characters begin, then text.size(): {0, ..., size}.
std::vector<std::size_t> boundaries(std::string_view text);
/// Number of characters.
std::size_t length(std::string_view text);
/// The first maxCharacters characters.
std::string truncate(std::string_view text, std::size_t maxCharacters);

}  // namespace rt::utf8
