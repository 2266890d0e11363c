#include "economy/cue_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "economy/cue_info_base.h"
#include "runtime/log.h"

namespace {

const std::filesystem::path kShipped = std::filesystem::path(POOL_SOURCE_DIR) / "assets" / CueCatalogue::kAssetPath;

const CueCatalogue& shipped() {
  static const CueCatalogue catalogue = [] {
    auto c = CueCatalogue::Load(kShipped);
    if (!c) throw std::runtime_error("the shipped cue catalogue does not load");
    return *c;
  }();
  return catalogue;
}

CueProperties match(NameCue cue, std::int32_t stars = 0) {
  return ToMatchAttributes(cue, shipped().Cue(cue).EffectiveAttributes(stars));
}

// Every match attribute at least as good, and at least one better.
bool better(const CueProperties& a, const CueProperties& b) {
  bool noWorse = a.Force >= b.Force && a.Aim >= b.Aim && a.Time >= b.Time && a.Bonus >= b.Bonus;
  bool someBetter = a.Force > b.Force || a.Aim > b.Aim || a.Time > b.Time || a.Bonus > b.Bonus;
  return noWorse && someBetter;
}

TEST(CueCatalogue, ShopForceAndAimBecomeMatchValuesDividedByTen) {
  EXPECT_EQ(ToMatchScale(45), 4);
  EXPECT_EQ(ToMatchScale(9), 0);
  EXPECT_EQ(ToMatchAttributes(NameCue::Pattern, {45, 9, 3, 7}), (CueProperties{2, 4, 0, 3, 7}));
}

TEST(CueCatalogue, TheShippedCatalogueFillsTheRegisterWithBaseValues) {
  const CueCatalogue& c = shipped();
  std::vector<CueProperties> records = c.MatchAttributes();
  ASSERT_EQ(records.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    const CueData& cue = c.Cue(static_cast<NameCue>(i));
    EXPECT_EQ(records[static_cast<std::size_t>(i)],
              (CueProperties{i, cue.base.force / 10, cue.base.aim / 10, cue.base.time, cue.base.bonus}));
    EXPECT_EQ(cue.type, i < 5 ? CueType::Normal : CueType::Collection);
  }
  EXPECT_EQ(c.Cue(NameCue::Classic).price, 0u);
  EXPECT_EQ(c.Cue(NameCue::Noble).rank, RankCue::A);
  EXPECT_EQ(c.Cue(NameCue::GreenMagic).name, "Green Magic");
}

TEST(CueCatalogue, DearerNormalCuesAreClearlyBetter) {
  for (int i = 1; i <= 4; ++i) {
    auto cheaper = static_cast<NameCue>(i - 1), dearer = static_cast<NameCue>(i);
    SCOPED_TRACE(ToString(dearer));
    EXPECT_GT(shipped().Cue(dearer).price, shipped().Cue(cheaper).price);
    EXPECT_GT(match(dearer).Force, match(cheaper).Force);
    EXPECT_GT(match(dearer).Aim, match(cheaper).Aim);
    EXPECT_GT(match(dearer).Time, match(cheaper).Time);
    EXPECT_GE(match(dearer).Bonus, match(cheaper).Bonus);
    EXPECT_GE(shipped().Cue(dearer).rank, shipped().Cue(cheaper).rank);
  }
}

TEST(CueCatalogue, CollectionCuesAreWorthCollecting) {
  for (NameCue cue : {NameCue::Wooden, NameCue::Blue, NameCue::Noble, NameCue::GreenMagic}) {
    SCOPED_TRACE(ToString(cue));
    const CueData& data = shipped().Cue(cue);
    // Each star adds something the match can feel (after the division by ten
    // force and aim move at least every second star).
    for (int s = 1; s <= 5; ++s) {
      EXPECT_TRUE(data.EffectiveAttributes(s) != data.EffectiveAttributes(s - 1));
    }
    EXPECT_TRUE(better(match(cue, 5), match(cue, 0)));
    // Unlocked, it beats the dearest normal cue of its rank; fully raised it
    // beats the normal cue three places up (Wooden: Dragon Tail; the others:
    // Aquamarine, the dearest).
    NameCue sameRankNormal = NameCue::Classic;
    for (int n = 0; n <= 4; ++n) {
      if (shipped().Cue(static_cast<NameCue>(n)).rank == data.rank) sameRankNormal = static_cast<NameCue>(n);
    }
    EXPECT_TRUE(better(match(cue, 0), match(sameRankNormal)));
    EXPECT_TRUE(better(match(cue, 5), match(static_cast<NameCue>(std::min(4, static_cast<int>(data.rank) + 3)))));
  }
  EXPECT_TRUE(better(match(NameCue::GreenMagic, 5), match(NameCue::Noble, 5)));
  EXPECT_TRUE(better(match(NameCue::Noble, 5), match(NameCue::Blue, 5)));
  EXPECT_TRUE(better(match(NameCue::Blue, 5), match(NameCue::Wooden, 5)));
}

TEST(CueCatalogue, AFiveStarCueHasNoNextStarAndAllIncrements) {
  const CueData& blue = shipped().Cue(NameCue::Blue);
  CueStats sum = blue.base;
  for (const CueStats& inc : blue.attributeStar) sum = sum + inc;
  EXPECT_EQ(blue.EffectiveAttributes(5), sum);
  EXPECT_EQ(blue.EffectiveAttributes(0), blue.base);
  EXPECT_EQ(blue.NextStarRequirement(5), std::nullopt);
  EXPECT_EQ(blue.NextStarRequirement(0), blue.pieceNeedPerStar[0]);
  EXPECT_EQ(blue.NextStarRequirement(4), blue.pieceNeedPerStar[4]);
}

TEST(CueCatalogue, AnUnsoundDocumentIsRefusedWithItsProblemsNamed) {
  std::ifstream in(kShipped);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json good = nlohmann::json::parse(text.str());
  struct Case {
    const char* problem;
    void (*spoil)(nlohmann::json&);
    const char* logged;
  };
  for (const Case& c : {
           Case{"eight cues", [](nlohmann::json& d) { d["cues"].erase(8); }, "cue 8 (GreenMagic) is missing"},
           Case{"duplicate", [](nlohmann::json& d) { d["cues"][8]["index"] = 7; }, "cue 7 is listed twice"},
           Case{"wrong kind", [](nlohmann::json& d) { d["cues"][5]["type"] = "Normal"; }, "cue 5 (Wooden) must have \"type\" \"Collection\""},
           Case{"fixed rank", [](nlohmann::json& d) { d["cues"][7]["rank"] = "S"; }, "collection cue ranks are fixed"},
           Case{"text force", [](nlohmann::json& d) { d["cues"][2]["force"] = "30"; }, "\"force\""},
           Case{"negative aim", [](nlohmann::json& d) { d["cues"][2]["aim"] = -1; }, "\"aim\""},
           Case{"no price", [](nlohmann::json& d) { d["cues"][3].erase("price"); }, "\"price\""},
           Case{"free cue", [](nlohmann::json& d) { d["cues"][3]["price"] = 0; }, "only the first cue is free"},
           Case{"four stars", [](nlohmann::json& d) { d["cues"][6]["pieceNeedPerStar"].erase(4); }, "pieceNeedPerStar"},
           Case{"short increment", [](nlohmann::json& d) { d["cues"][6]["attributeStar"][2] = {1, 2}; }, "increment of star 3"},
           Case{"name", [](nlohmann::json& d) { d["cues"][0]["name"] = 5; }, "needs a \"name\""},
           Case{"not a list", [](nlohmann::json& d) { d["cues"] = 3; }, "\"cues\" list"},
       }) {
    SCOPED_TRACE(c.problem);
    nlohmann::json doc = good;
    c.spoil(doc);
    rt::LogCapture capture;
    rt::log::setQuiet(true);
    EXPECT_FALSE(CueCatalogue::Parse(doc.dump(), "test-cues.json").has_value());
    rt::log::setQuiet(false);
    EXPECT_TRUE(capture.contains("test-cues.json")) << c.problem;
    EXPECT_TRUE(capture.contains(c.logged)) << c.problem;
  }
  rt::LogCapture capture;
  rt::log::setQuiet(true);
  EXPECT_FALSE(CueCatalogue::Load("/nonexistent/cues.json").has_value());
  rt::log::setQuiet(false);
  EXPECT_TRUE(capture.contains("/nonexistent/cues.json"));
}

class RecordingItem : public CueInfoBase {
 public:
  std::vector<std::pair<CueAttribute, std::int32_t>> shown;

 protected:
  void ShowAttribute(CueAttribute which, std::int32_t value) override { shown.emplace_back(which, value); }
};

TEST(CueInfoBase, TakesTheCatalogueDataAndShowsEachAttribute) {
  RecordingItem item;
  item.LoadFrom(shipped().Cue(NameCue::DragonTail));
  EXPECT_EQ(item.IndexCue, 3);
  EXPECT_EQ(item.NameCue, "Dragon Tail");
  EXPECT_EQ(item.RankIndex, static_cast<int>(shipped().Cue(NameCue::DragonTail).rank));
  EXPECT_EQ(item.Star, shipped().Cue(NameCue::DragonTail).star);
  EXPECT_EQ(item.Attributes(), shipped().Cue(NameCue::DragonTail).base);
  const CueStats& b = shipped().Cue(NameCue::DragonTail).base;
  EXPECT_EQ(item.shown, (std::vector<std::pair<CueAttribute, std::int32_t>>{
                            {CueAttribute::Force, b.force}, {CueAttribute::Aim, b.aim},
                            {CueAttribute::Time, b.time}, {CueAttribute::Bonus, b.bonus}}));
  item.AdditionalAim(77);
  EXPECT_EQ(item.AdditionalAim(), 77);
  EXPECT_EQ(item.shown.back(), std::make_pair(CueAttribute::Aim, 77));
}

}  // namespace
