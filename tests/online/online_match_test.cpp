#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "pool_client.h"
#include "raw_records.h"
#include "server_process.h"

// Whole online matches between real game processes through a real server:
// `pool --headless --autoplay --online` logs in, searches at a table and lets
// the computer play its seat. Two started together meet; a lone one plays
// the computer; one killed mid-match loses to the other. The clients run at
// four times real speed (all of them, so they agree with each other).

namespace {

using namespace testing_support;
using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr int kStake = 200;  // table 0
constexpr int kCairo = 3, kCairoStake = 20000;
constexpr auto kMatchLimit = std::chrono::minutes(6);

class OnlineMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pool-online-match-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    url = "http://127.0.0.1:" + std::to_string(server.port());
  }
  void TearDown() override { fs::remove_all(dir); }
  long long coinsOnServer(const std::string& id) {
    std::string v = rawRecord(server.dbUrl(), id, "Coins");
    return v.empty() ? -1 : std::stoll(v);
  }
  std::function<long long(const std::string&)> onServer() {
    return [this](const std::string& id) { return coinsOnServer(id); };
  }
  /// A player whose account (made by a short first run of the game in its
  /// data folder) holds `gold` on the server, for the dearer tables.
  /// A player's account, made by a short first run of the game in its own
  /// folder (the same folder is the same player later): its id.
  std::string firstLogin(const std::string& name) {
    PoolClient first(dir / name, {"--headless", "--server", url, "--frames", "900", "--time-scale", "4"});
    EXPECT_EQ(first.wait(std::chrono::seconds(60)), 0) << first.log();
    std::string log = first.log();
    const std::string mark = "Got PlayFabID: ";
    auto at = log.find(mark);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no login\n" << log;
      return {};
    }
    return log.substr(at + mark.size(), log.find('\n', at) - at - mark.size());
  }
  void richPlayer(const std::string& name, long long gold) {
    std::string id = firstLogin(name);
    ASSERT_FALSE(id.empty());
    putRawRecord(server.dbUrl(), id, "Coins", std::to_string(gold));
  }

  ServerProcess server;
  fs::path dir;
  std::string url;
};

}  // namespace

// Both devices print the same shots (shooter, pots, fouls, the next shooter,
// the groups and every ball's place after the shot) and the same winner; the
// winner's gold grows by the opponent's stake and the loser's shrinks by its
// own, on the devices and on the server alike.
TEST_F(OnlineMatch, TwoClientsMeetAndPlayAWholeMatchSeeingTheSameShotsAndWinner) {
  // seeds whose match runs to a dozen shots or more (the first pair it tried ended in three)
  PoolClient a(dir, "a", url, 9), b(dir, "b", url, 10);
  ASSERT_EQ(a.wait(), 0) << a.log();
  ASSERT_EQ(b.wait(), 0) << b.log();
  Json sa = a.summary(), sb = b.summary();
  ASSERT_TRUE(sa["online"].get<bool>()) << sa.dump();
  ASSERT_TRUE(sb["online"].get<bool>()) << sb.dump();
  EXPECT_EQ(sa["opponent"], sb["me"]);
  EXPECT_EQ(sb["opponent"], sa["me"]);
  ASSERT_FALSE(sa["winner"].is_null());
  EXPECT_EQ(sa["winner"], sb["winner"]);

  auto shotsA = a.shots(), shotsB = b.shots();
  ASSERT_GE(shotsA.size(), 1u);
  ASSERT_EQ(shotsA.size(), shotsB.size());
  for (std::size_t i = 0; i < shotsA.size(); ++i) EXPECT_EQ(shotsA[i], shotsB[i]) << "shot " << i + 1;
  EXPECT_EQ(shotsA.back()["winner"], sa["winner"]);

  for (const Json* s : {&sa, &sb}) {
    long long before = (*s)["goldBefore"], after = (*s)["goldAfter"];
    bool won = (*s)["winner"] == (*s)["me"];
    EXPECT_EQ(after - before, won ? kStake : -kStake) << s->dump();
    EXPECT_EQ(coinsOnServer((*s)["me"]), after) << "the server holds what the device holds";
  }
}

// Nobody else searches: the computer takes the seat after 20 s (of game
// time) under a person's name, the stake is taken, and the match is played
// to its end and paid as against the computer (the pot of both stakes).
TEST_F(OnlineMatch, ALoneClientGetsTheComputerAndPlaysItToTheEndWithTheStakeTaken) {
  PoolClient a(dir, "a", url, 3);
  ASSERT_EQ(a.wait(), 0) << a.log();
  Json s = a.summary();
  ASSERT_FALSE(s["online"].get<bool>()) << s.dump();
  EXPECT_EQ(s["opponent"].get<std::string>().rfind("computer:", 0), 0u);
  EXPECT_NE(s["opponentName"], "");
  ASSERT_FALSE(s["winner"].is_null());
  long long before = s["goldBefore"], after = s["goldAfter"];
  EXPECT_EQ(after - before, s["winner"] == s["me"] ? kStake : -kStake) << s.dump();
  EXPECT_EQ(coinsOnServer(s["me"]), after);
  EXPECT_NE(a.log().find("Fee: 200"), std::string::npos);
}

// One device dies mid-match: the other hears that its opponent left, wins
// and is paid once; the dead one's stake, taken at the start, stays taken.
TEST_F(OnlineMatch, AClientKilledMidMatchLosesItsStakeAndTheOtherWinsOnce) {
  PoolClient a(dir, "a", url, 4), b(dir, "b", url, 5);
  auto until = std::chrono::steady_clock::now() + kMatchLimit;
  while (b.shots().size() < 2 && std::chrono::steady_clock::now() < until && b.wait(std::chrono::milliseconds(200)) < 0) {
  }
  ASSERT_GE(b.shots().size(), 2u) << b.log();
  ASSERT_TRUE(b.shots().back()["next"].is_string()) << "the match is still on";
  b.killNow();
  ASSERT_EQ(a.wait(), 0) << a.log();
  Json s = a.summary();
  ASSERT_TRUE(s["online"].get<bool>());
  EXPECT_EQ(s["winner"], s["me"]);
  EXPECT_TRUE(s["playerLeft"].get<bool>());
  long long before = s["goldBefore"], after = s["goldAfter"];
  std::string log = a.log();
  EXPECT_EQ(after - before, kStake) << "paid once: the pot of both stakes, less its own\n"
                                    << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  EXPECT_EQ(coinsOnServer(s["me"]), after);
  EXPECT_EQ(coinsOnServer(s["opponent"]), before - kStake) << "the leaver's stake stays taken";
}

namespace {

/// Both devices played the same matches against each other, with the same
/// shots (ball places included) and the same winners, each paid its stake.
void expectTheSameMatches(const PoolClient& a, const PoolClient& b, std::size_t matches, long long stake) {
  auto all = a.summaries(), allB = b.summaries();
  ASSERT_EQ(all.size(), matches);
  ASSERT_EQ(allB.size(), matches);
  for (std::size_t m = 0; m < matches; ++m) {
    const Json &sa = all[m], &sb = allB[m];
    ASSERT_TRUE(sa["online"].get<bool>()) << sa.dump();
    ASSERT_TRUE(sb["online"].get<bool>()) << sb.dump();
    ASSERT_FALSE(sa["winner"].is_null());
    EXPECT_EQ(sa["winner"], sb["winner"]);
    for (const Json* s : {&sa, &sb}) {
      long long before = (*s)["goldBefore"], after = (*s)["goldAfter"];
      EXPECT_EQ(after - before, (*s)["winner"] == (*s)["me"] ? stake : -stake) << s->dump();
    }
  }
  auto shotsA = a.shots(), shotsB = b.shots();
  ASSERT_EQ(shotsA.size(), shotsB.size());
  for (std::size_t i = 0; i < shotsA.size(); ++i) EXPECT_EQ(shotsA[i], shotsB[i]) << "shot " << i + 1;
}

}  // namespace

// On the Cairo table the eight is called: the shooter whose group is cleared
// calls a pocket before playing the eight, the other device hears the call,
// and both agree on the call, the shot and who won by it. Who breaks depends
// on who searched first, so the seeds do not fix the match, and a match of two
// standard computers ends before anyone cleared a group about half the time
// (17 of 40 seeded offline matches on this table reached a call): rounds of three
// matches are played until one has a call, each round agreeing on both devices.
TEST_F(OnlineMatch, OnTheCairoTableTheEightIsCalledAndBothDevicesAgreeOnTheCall) {
  constexpr int kRounds = 4, kMatchesARound = 3;
  constexpr long long kEnough = (kRounds * kMatchesARound + 1LL) * kCairoStake;
  ASSERT_NO_FATAL_FAILURE(richPlayer("a", kEnough));
  ASSERT_NO_FATAL_FAILURE(richPlayer("b", kEnough));
  int calls = 0, played = 0;
  for (int round = 0; round < kRounds && calls == 0; ++round) {
    PoolClient a(dir, "a", url, 21 + 2 * round, kCairo, {}, kMatchesARound),
        b(dir, "b", url, 22 + 2 * round, kCairo, {}, kMatchesARound);
    ASSERT_EQ(a.wait(), 0) << a.log();
    ASSERT_EQ(b.wait(), 0) << b.log();
    ASSERT_NO_FATAL_FAILURE(expectTheSameMatches(a, b, kMatchesARound, kCairoStake));
    played += kMatchesARound;
    for (const Json& shot : a.shots()) {
      if (shot["called"].is_null()) continue;
      ++calls;
      int pocket = shot["called"];
      EXPECT_TRUE(pocket >= 1 && pocket <= 6) << shot.dump();
    }
  }
  EXPECT_GE(calls, 1) << "no shot of " << played << " matches called the eight";
}

// A player's clock runs out (the computer never lets it: the test option
// makes this device sit out its first turn, the break or the first turn
// after the other's break): the turn and the ball in hand go to the other
// device, and both print the same time-out and the same shots after it.
TEST_F(OnlineMatch, AClockThatRunsOutGivesTheOtherDeviceTheTurnWithTheBallInHand) {
  PoolClient a(dir, "a", url, 9, 0, {"--test-time-out-turn", "1"}), b(dir, "b", url, 10);
  ASSERT_EQ(a.wait(), 0) << a.log();
  ASSERT_EQ(b.wait(), 0) << b.log();
  ASSERT_NO_FATAL_FAILURE(expectTheSameMatches(a, b, 1, kStake));
  Json sa = a.summary(), sb = b.summary();
  EXPECT_EQ(sa["timeouts"], 1);
  EXPECT_EQ(sb["timeouts"], 1);
  auto shots = a.shots();
  auto out = std::find_if(shots.begin(), shots.end(), [](const Json& s) { return s["foul"] == "ran out of time"; });
  ASSERT_NE(out, shots.end()) << "no time-out in the match";
  EXPECT_EQ((*out)["shooter"], sa["me"]);
  EXPECT_EQ((*out)["next"], sb["me"]);
  EXPECT_EQ((*out)["potted"], Json::array());
  EXPECT_TRUE((*out)["ballInHand"].get<bool>()) << "the other device has the ball in hand";
  ASSERT_NE(out + 1, shots.end()) << "the match ended with the time-out";
  EXPECT_EQ((*(out + 1))["shooter"], sb["me"]) << "the other device shoots next";
}

/// A challenge between the two played to its end: the same matches on both
/// devices, the opponents each other, the challenge's stake on both, and the
/// server holding each device's gold.
void expectOneChallengePlayed(const PoolClient& a, const PoolClient& b, long long stake,
                              const std::function<long long(const std::string&)>& coinsOnServer) {
  ASSERT_NO_FATAL_FAILURE(expectTheSameMatches(a, b, 1, stake));
  Json sa = a.summary(), sb = b.summary();
  EXPECT_EQ(sa["opponent"], sb["me"]);
  EXPECT_EQ(sb["opponent"], sa["me"]);
  EXPECT_EQ(sa["stake"], stake);
  EXPECT_EQ(sb["stake"], stake) << "the stake of the challenge that stood, whatever the device's own --table";
  EXPECT_EQ(a.shots().back()["winner"], sa["winner"]) << "played to the last ball";
  for (const Json* s : {&sa, &sb})
    EXPECT_EQ(coinsOnServer((*s)["me"]), (*s)["goldAfter"].get<long long>()) << "the server holds what the device holds";
}

// A challenge between two friends, played to the last ball: one client waits
// in the menu for a friend's invitation; the other adds it in the friends
// view, challenges it to the second table from its row and accepts its
// answer. They meet in the room their ids name, print the same shots and
// winner, and the gold moves by the challenge's stake on both devices and on
// the server.
TEST_F(OnlineMatch, AFriendsChallengeIsPlayedToTheLastBallAtItsStake) {
  PoolClient b(dir, "b", url, 11, 0, {"--accept-challenges"});
  std::string bId;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (bId.empty() && std::chrono::steady_clock::now() < until && b.wait(std::chrono::milliseconds(200)) < 0) {
    for (const Json& l : b.lines())
      if (l.value("waiting", "") == "invitation") bId = l["me"];
  }
  ASSERT_FALSE(bId.empty()) << "the waiting client says who it is\n" << b.log();
  PoolClient a(dir, "a", url, 12, 1, {"--challenge", bId});
  ASSERT_EQ(a.wait(), 0) << a.log();
  ASSERT_EQ(b.wait(), 0) << b.log();
  expectOneChallengePlayed(a, b, 1000, onServer());  // the Paris table's stake
  std::string room = bId + a.summary()["me"].get<std::string>();
  EXPECT_NE(a.log().find("challenge: room " + room), std::string::npos) << "the room the two ids name";
  EXPECT_NE(b.log().find("challenge: room " + room), std::string::npos);
}

// Two friends who challenge each other at the same moment: each befriends
// the other and sends its invitation as soon as the other shows online, so
// the invitations cross. They still meet in one room and play each other,
// not the computer in two rooms.
TEST_F(OnlineMatch, TwoFriendsWhoChallengeEachOtherAtOnceMeetInOneRoom) {
  std::string aId = firstLogin("a"), bId = firstLogin("b");
  ASSERT_EQ(aId.size(), 16u);
  ASSERT_EQ(bId.size(), 16u);
  PoolClient a(dir, "a", url, 13, 0, {"--challenge", bId});
  PoolClient b(dir, "b", url, 14, 1, {"--challenge", aId});
  ASSERT_EQ(a.wait(), 0) << a.log();
  ASSERT_EQ(b.wait(), 0) << b.log();
  // one challenge: one of the two tables (the smaller id's when they crossed)
  long long stake = a.summary()["stake"];
  ASSERT_TRUE(stake == 200 || stake == 1000) << a.summary().dump() << "\n" << a.log();
  expectOneChallengePlayed(a, b, stake, onServer());
  EXPECT_EQ(a.summary()["opponent"], bId);
}
