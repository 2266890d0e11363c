// Collects every character used in the game's own texts, plus the Latin,
// Cyrillic and CJK punctuation basics, into one UTF-8 file for the font
// subsetter.
//
//   charset_collect <output.txt> <text files...>

#include <fmt/format.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes UTF-8, rejecting malformed sequences so a broken file is noticed here.
void decode(const std::string& text, const std::string& file, std::set<char32_t>& out) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) throw std::runtime_error(fmt::format("{}: bad UTF-8 at byte {}", file, i));
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont >> 6) != 2) throw std::runtime_error(fmt::format("{}: bad UTF-8 at byte {}", file, i));
      c = (c << 6) | (cont & 0x3F);
    }
    if (c >= 0x20) out.insert(c);
    i += len;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fmt::print(stderr, "usage: charset_collect <output.txt> <text files...>\n");
    return 2;
  }
  try {
    std::set<char32_t> chars;
    auto range = [&](char32_t a, char32_t b) {
      for (char32_t c = a; c <= b; ++c) chars.insert(c);
    };
    range(0x20, 0x7E);      // ASCII
    range(0xA0, 0xFF);      // Latin-1 letters and signs
    range(0x400, 0x45F);    // Cyrillic
    range(0x2010, 0x2027);  // dashes, quotes, ellipsis
    range(0x3000, 0x303F);  // CJK punctuation
    range(0x30FB, 0x30FC);  // katakana middle dot, long vowel mark
    range(0xFF01, 0xFF5E);  // full-width forms
    for (int i = 2; i < argc; ++i) {
      std::ifstream f(argv[i], std::ios::binary);
      if (!f) throw std::runtime_error(fmt::format("cannot open {}", argv[i]));
      const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      decode(text, argv[i], chars);
    }
    std::string out;
    for (char32_t c : chars) appendUtf8(out, c);
    std::ofstream o(argv[1], std::ios::binary);
    o << out << '\n';
    if (!o) throw std::runtime_error(fmt::format("cannot write {}", argv[1]));
    return 0;
  } catch (const std::exception& e) {
    fmt::print(stderr, "charset_collect: {}\n", e.what());
    return 1;
  }
}
