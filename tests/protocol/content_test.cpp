#include "protocol/content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "protocol/realtime.h"

namespace {

using proto::Content;

TEST(Content, EveryKindRoundTrips) {
  const Content values[] = {
      std::monostate{},
      std::int32_t{-123456},
      true,
      false,
      std::string("3-2"),
      std::string("\xe4\xb8\xad\xe6\x96\x87 ok"),
      std::vector<std::int32_t>{3, 1000, 4, 5, 3, 2, 10},
      std::vector<std::int32_t>{},
      proto::Vec3{2.34f, -0.69f, -0.24f},
      std::vector<proto::Vec3>(15, proto::Vec3{1, 2, 3}),
      proto::Rotation{0, 0, 0.7071f, 0.7071f},
  };
  for (const auto& v : values) {
    auto bytes = proto::encodeContent(v);
    auto back = proto::decodeContent(bytes);
    ASSERT_TRUE(back) << proto::kindName(proto::kindOf(v));
    EXPECT_EQ(*back, v) << proto::kindName(proto::kindOf(v));
    EXPECT_EQ(proto::kindOf(*back), proto::kindOf(v));
    auto wire = proto::rt::contentFromWire(proto::rt::contentToWire(v));
    ASSERT_TRUE(wire);
    EXPECT_EQ(*wire, v);
  }
}

TEST(Content, EncodingIsLittleEndianWithAKindByte) {
  EXPECT_EQ(proto::encodeContent(std::int32_t{1}), std::string("\x01\x01\x00\x00\x00", 5));
  EXPECT_EQ(proto::encodeContent(std::string("ab")), std::string("\x03\x02\x00\x00\x00" "ab", 7));
  EXPECT_EQ(proto::encodeContent(true), std::string("\x02\x01", 2));
}

TEST(Content, MalformedInputIsRefused) {
  float nan = std::numeric_limits<float>::quiet_NaN();
  std::string nanVec = proto::encodeContent(proto::Vec3{0, 0, 0});
  std::memcpy(nanVec.data() + 5, &nan, 4);
  std::string hugeCount("\x04\xff\xff\xff\x7f", 5);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"unknown kind", std::string("\x08", 1)},
      {"truncated int", std::string("\x01\x01\x00", 3)},
      {"bool out of range", std::string("\x02\x02", 2)},
      {"string longer than the data", std::string("\x03\x09\x00\x00\x00" "abc", 8)},
      {"string not UTF-8", std::string("\x03\x02\x00\x00\x00\xc3\x28", 7)},
      {"overlong UTF-8", std::string("\x03\x02\x00\x00\x00\xc0\xaf", 7)},
      {"array count beyond the data", hugeCount},
      {"non-finite float", nanVec},
      {"trailing bytes", proto::encodeContent(std::int32_t{5}) + "x"},
      {"too large", proto::encodeContent(std::string(9000, 'a'))},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(proto::decodeContent(c.bytes, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

}  // namespace
