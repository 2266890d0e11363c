#include "protocol/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Text, Base64RoundTripsAndRefusesNonCanonicalText) {
  for (const std::string& s : std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)})
    EXPECT_EQ(proto::base64Decode(proto::base64Encode(s)), s);
  EXPECT_EQ(proto::base64Encode("pool"), "cG9vbA==");
  for (const char* bad : {"cG9vbA=", "cG9v bA==", "cG9vbB==", "====", "cG9vbA==cG9v", "*x=="})
    EXPECT_FALSE(proto::base64Decode(bad)) << bad;
}

TEST(Text, Utf8AndPrintable) {
  EXPECT_TRUE(proto::validUtf8("Mai \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb1"));
  EXPECT_FALSE(proto::validUtf8("\xed\xa0\x80"));  // a surrogate
  EXPECT_FALSE(proto::validUtf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
  EXPECT_TRUE(proto::validUtf8("line\nbreak"));
  EXPECT_FALSE(proto::printableUtf8("line\nbreak"));
}

TEST(Text, PlausibleEmail) {
  for (const char* ok : {"anna@example.com", "a.b+c@mail.example.org", "x@d-1.io"})
    EXPECT_TRUE(proto::plausibleEmail(ok)) << ok;
  for (const char* bad : {"", "anna", "@example.com", "anna@", "anna@example", "a b@example.com", "a@@example.com",
                          "a@-x.com", "a..b@example.com", "a@exa_mple.com"})
    EXPECT_FALSE(proto::plausibleEmail(bad)) << bad;
}

}  // namespace
