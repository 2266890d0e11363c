#include "economy/piece_cue.h"

#include <gtest/gtest.h>

TEST(PieceCue, JsonHasExactlyTheFourMembersInOrder) {
  EXPECT_EQ((PieceCue{0, 2, 0, 1}).ToJson(),
            R"({"Wooden_Piece":0,"Blue_Piece":2,"Noble_Piece":0,"GreenMagic_Piece":1})");
  EXPECT_EQ((CollectionCueStar{5, 0, -1, 3}).ToJson(),
            R"({"Wooden_Star":5,"Blue_Star":0,"Noble_Star":-1,"GreenMagic_Star":3})");
  PieceCue back;
  ASSERT_TRUE(PieceCue::FromJson((PieceCue{7, -3, 2147483647, 0}).ToJson(), back));
  EXPECT_EQ(back, (PieceCue{7, -3, 2147483647, 0}));
  EXPECT_EQ(PieceCue().Field(NameCue::Aquamarine), nullptr);
}
