#include "online/playfab_manager.h"

#include <gtest/gtest.h>

#include "economy/data_manager.h"
#include "online/player_records.h"
#include "raw_records.h"
#include "session_fixture.h"

// The merge of the backend's records into the profile at login, as a table
// of local and remote values per record: the larger gold and the larger
// piece and star counts win, remote cues are added, and a remote value that
// is not in its form is logged and the profile's kept. The remote records
// are written straight into the server's database, as another device (or a
// damaged server) left them.

namespace {

using namespace testing_support;

struct Local {
  std::uint64_t gold;
  std::string cues;
  PieceCue pieces;
  CollectionCueStar stars;
};

struct MergeCase {
  const char* name;
  Local before;
  std::map<std::string, std::string> remote;
  Local after;
  std::string remoteCoinsAfter;
  records::UsedCue used;
  std::string chats;
  /// Chat packs this device bought before the login.
  std::string localChats = "";
};

// Classic, the first cue, with the shipped catalogue's force 10 and aim 10
constexpr records::UsedCue kClassic{0, 1, 1, 0, 0};

std::string json(const PieceCue& p) { return p.ToJson(); }
std::string json(const CollectionCueStar& s) { return s.ToJson(); }

const MergeCase kCases[] = {
    {"RemoteAhead",
     {400, "'0'", {0, 1, 0, 0}, {0, 0, 1, 0}},
     {{"Coins", "1000"}, {"Cues", "'0';'3';'4'"}, {"PieceCue", json(PieceCue{5, 0, 2, 0})},
      {"CueStar", json(CollectionCueStar{2, 0, 3, 0})}, {"UsedCue", "'4';'5';'3';'2';'10'"}, {"Chats", ";'2';'5'"}},
     {1000, "'0';'3';'4'", {5, 1, 2, 0}, {2, 0, 3, 0}},
     "1000",
     {4, 5, 3, 2, 10},
     ";'2';'5'"},
    {"LocalAhead",
     {1000, "'0';'11'", {3, 3, 3, 3}, {4, 4, 4, 1}},
     {{"Coins", "400"}, {"Cues", "'0';'1'"}, {"PieceCue", json(PieceCue{1, 0, 0, 2})},
      {"CueStar", json(CollectionCueStar{1, 1, 1, 99})}},
     // '1' is not found in '11': the quotes keep them apart; a star count past
     // the catalogue's five is cut to five
     {1000, "'0';'11';'1'", {3, 3, 3, 3}, {4, 4, 4, 5}},
     "1000",
     kClassic,
     ""},
    {"UnreadableRemote",
     {700, "'0';'2'", {1, 2, 3, 4}, {1, 1, 1, 1}},
     {{"Coins", "12abc"}, {"Cues", "'0';'x'"}, {"PieceCue", "{\"Wooden_Piece\":9,"}, {"CueStar", "[1,2]"},
      {"UsedCue", "'1';'2'"}, {"Chats", "hello"}},
     {700, "'0';'2'", {1, 2, 3, 4}, {1, 1, 1, 1}},
     "700",
     kClassic,
     ""},
    {"HostileSizes",
     {500, "'0'", {}, {}},
     {{"Coins", "99999999999999999999999"}, {"Cues", std::string(100000, '\'')},
      {"PieceCue", "{\"Wooden_Piece\":-2147483649}"}, {"UsedCue", "'12';'0';'0';'0';'0'"},
      {"Chats", ";'" + std::string(50000, '9') + "'"}},
     {500, "'0'", {}, {}},
     "500",
     kClassic,
     ""},
    // a cue in use that the player does not own is no cue of theirs; chat
    // packs bought on this device join the backend's
    {"UnownedCueInUse",
     {1000, "'0'", {}, {}},
     {{"Coins", "1000"}, {"Cues", "'0'"}, {"UsedCue", "'4';'5';'3';'2';'10'"}, {"Chats", ";'1'"}},
     {1000, "'0'", {}, {}},
     "1000",
     kClassic,
     ";'3';'1'",
     ";'3'"},
};

class Merge : public SessionFixture, public ::testing::WithParamInterface<MergeCase> {
 protected:
  void beforeLogin() override {
    const MergeCase& c = GetParam();
    // the account exists already (another device made it)
    device = "5b0c2f8e-1d7a-4c3b-9e6f-" + std::string("0123456789ab");
    auto login = post(server.port(), proto::backend::path::kLoginCustom,
                      proto::Json{{"custom_id", device}, {"create_account", true}});
    ASSERT_EQ(login.status, 200) << login.raw;
    account = login.body["player_id"];
    putRawRecord(server.dbUrl(), account, "FirstTitleLogin", "1");
    for (const auto& [key, value] : c.remote) putRawRecord(server.dbUrl(), account, key, value);
    // this device's own profile and id
    IOManager::Instance().Set(SessionKeys::kUniqueIdentifier, device, true);
    DataManager& p = DataManager::Instance();
    p.GoldHave(c.before.gold);
    p.OwnedCue(c.before.cues);
    PieceCue pieces = c.before.pieces;
    CollectionCueStar stars = c.before.stars;
    for (NameCue cue : {NameCue::Wooden, NameCue::Blue, NameCue::Noble, NameCue::GreenMagic}) {
      p.AddPieceCue(cue, *pieces.Field(cue));
      p.SetStarCue(cue, *stars.Field(cue));
    }
    p.OwnedChats(c.localChats);
  }
  std::string device, account;
};

TEST_P(Merge, EachRecordMergesByItsRule) {
  const MergeCase& c = GetParam();
  ASSERT_TRUE(reachMenuLoggedIn());
  EXPECT_EQ(session()->PlayFabId, account);
  EXPECT_EQ(profile().GoldHave(), c.after.gold);
  EXPECT_EQ(profile().OwnedCue(), c.after.cues);
  EXPECT_EQ(profile().PieceCue(), c.after.pieces);
  EXPECT_EQ(profile().CollectionCueStars(), c.after.stars);
  EXPECT_EQ((records::UsedCue{gm().cueIndex, gm().cuePower, gm().cueAim, gm().cueTime, gm().cueBonus}), c.used);
  EXPECT_EQ(gm().ownedChats, c.chats);
  // the gold is written back whichever side had more; added cues too
  ASSERT_TRUE(runUntil([&] {
    auto r = recordsOfDevice(device);
    return r["Coins"] == c.remoteCoinsAfter &&
           (c.after.cues == c.before.cues || r["Cues"] == c.after.cues) &&
           (c.localChats.empty() || r["Chats"] == c.chats);
  }, 5)) << recordsOfDevice(device)["Coins"];
  // nothing the merge read was taken as progress lost
  EXPECT_FALSE(IOManager::Instance().HasKey(DataManager::UnreadableKey("KEY_BILL_GOLD_HAVE")));
}

INSTANTIATE_TEST_SUITE_P(Table, Merge, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
