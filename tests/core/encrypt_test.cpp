#include "core/encrypt.h"

#include <gtest/gtest.h>

// Expected texts are worked out by hand: each character XOR the key's
// character at the same position (the key repeats), two hex digits each.
TEST(EncryptName, ScramblesEachCodeUnitUnderTheRepeatingKey) {
  struct Case {
    const char* key;
    const char* data;
    const char* expected;
  };
  for (const Case& c : {
           // m^a=0c e^b=07 n^a=0f u^b=17
           Case{"ab", "menu", "0c070f17"},
           // 'a'^'a' = 0 still gives two digits
           Case{"a", "a", "00"},
           // U+00E9 ^ 0x61 = 0x88; U+20AC ^ 0x61 = 0x20cd (more than two digits)
           Case{"a", "\xc3\xa9", "88"},
           Case{"a", "\xe2\x82\xac", "20cd"},
           Case{"key", "", ""},
       }) {
    EXPECT_EQ(Encrypt::EncryptName(c.key, c.data), c.expected) << c.key << " / " << c.data;
  }
}

TEST(EncryptName, LengthsCountUtf16CodeUnits) {
  EXPECT_EQ(utf16Length("menu"), 4u);
  EXPECT_EQ(utf16Length("\xc3\xa9"), 1u);          // one BMP character
  EXPECT_EQ(utf16Length("\xf0\x9f\x8e\xb1"), 2u);  // a surrogate pair
  EXPECT_EQ(utf16Length("\xff"), 1u);              // a malformed byte counts once
}
