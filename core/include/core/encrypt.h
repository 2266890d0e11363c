#pragma once
// The name-scrambling routine shared by the stored settings and the scene
// bundle file names.

#include <string>
#include <string_view>

class Encrypt {
 public:
  /// Scrambles data (UTF-8) under key (UTF-8): each UTF-16 code unit of data
  /// XOR the key's code unit at the same position modulo the key's length,
  /// written as lowercase hexadecimal of at least two digits. The empty data
  /// gives the empty text; an empty key leaves the code units as they are.
  static std::string EncryptName(std::string_view key, std::string_view data);
};

/// Number of UTF-16 code units of a UTF-8 text (a malformed byte counts as one).
std::size_t utf16Length(std::string_view utf8);
