#include "autoplay_command.h"

#include <array>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "ai/ai_logic_manager.h"
#include "ai/cue_controller_ai.h"
#include "ai/pro_opponent.h"
#include "ai_fixture.h"
#include "cli.h"
#include "match/logic_controller.h"
#include "match/shot_power_script.h"
#include "match/spawn_balls_script.h"
#include "match/static_strings.h"

namespace {

using Json = nlohmann::ordered_json;

// What must hold once a match has a winner.
void expectSettled(const AutoplayMatch& m, const std::vector<Json>& shots) {
  GameManager& gm = GameManager::Instance();
  DataGameManager& data = DataGameManager::Instance();
  CueController* cue = gm.cueController;
  std::string where = "match " + std::to_string(m.match) + " table " + std::to_string(m.table);
  ASSERT_TRUE(m.stopped.empty()) << where << ": " << m.stopped;
  ASSERT_TRUE(m.winner == 1 || m.winner == 2) << where;
  ASSERT_EQ(static_cast<int>(shots.size()), m.shots) << where;
  EXPECT_EQ(m.timeouts, 0) << where << ": every turn was played before its clock ran out";
  ASSERT_NE(cue, nullptr);

  EXPECT_TRUE(gm.rawWon() || gm.rawLost()) << where;
  EXPECT_FALSE(LogicController::inPlay(gm.balls[8])) << where << ": a match ends with the eight down";
  EXPECT_FALSE(cue->dataSent || cue->ballsInMovement || cue->shouldShot) << where << ": nothing left running";
  EXPECT_FALSE(cue->isAITurn || CueControllerAI::releaseRunning() || ProOpponent::releaseRunning())
      << where << ": no computer turn left running";

  // the pot counters, the ball register and the balls themselves agree
  int solidsDown = 0, stripesDown = 0;
  for (int k = 1; k <= 15; ++k) {
    if (k == 8) continue;
    auto* lock = gm.balls[static_cast<std::size_t>(k)]->getComponent<LockZPosition>();
    bool down = lock->poted;
    EXPECT_EQ(down, data.balls[static_cast<std::size_t>(k - 1)] == nullptr) << where << " ball " << k;
    EXPECT_EQ(down, !lock->ballActive) << where << " ball " << k;
    (k < 8 ? solidsDown : stripesDown) += down ? 1 : 0;
  }
  EXPECT_EQ(gm.solidPoted, solidsDown) << where;
  EXPECT_EQ(gm.stripedPoted, stripesDown) << where;
  for (int index : AILogicManager::Instance().BallInTable()) {
    EXPECT_NE(data.balls[static_cast<std::size_t>(index)], nullptr) << where << ": a potted ball left in the legal list";
  }

  // the record of shots: numbered in order, the seat that shoots is the one
  // the last shot named, groups once set never change, no ball drops twice
  Json groups = nullptr;
  std::set<int> down;
  int expectedSeat = 1;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const Json& s = shots[i];
    EXPECT_EQ(s["shot"], static_cast<int>(i) + 1) << where;
    EXPECT_EQ(s["seat"], expectedSeat) << where << " shot " << i + 1;
    if (!groups.is_null()) {
      EXPECT_EQ(s["groups"], groups) << where << " shot " << i + 1;
    }
    groups = s["groups"];
    int cueBallDrops = 0;
    for (int b : s["potted"]) {
      if (b != 0) {
        EXPECT_TRUE(down.insert(b).second) << where << ": ball " << b << " potted twice";
      } else {
        ++cueBallDrops;
      }
    }
    EXPECT_LE(cueBallDrops, 1) << where << " shot " << i + 1 << ": the cue ball drops once a shot";
    if (s["foul"].is_string()) {
      // a foul that names a shooter names the seat that struck
      std::string foul = s["foul"];
      std::string other = s["seat"] == 1 ? StaticStrings::offlineModePlayer2Name : "You";
      EXPECT_NE(foul.rfind(other + " ", 0), 0u) << where << " shot " << i + 1 << ": " << foul;
    }
    bool last = i + 1 == shots.size();
    if (!last) {
      ASSERT_TRUE(s["next"].is_number()) << where;
      expectedSeat = s["next"];
    } else {
      EXPECT_TRUE(s["next"].is_null());
      EXPECT_EQ(s["winner"], m.winner);
    }
  }
  ASSERT_TRUE(down.count(8)) << where;

  // a shooter who won potted the eight with the group cleared (and, where the
  // eight is called, into the called pocket)
  const Json& final = shots.back();
  if (final["seat"] == m.winner) {
    ASSERT_TRUE(gm.playersHaveTypes) << where;
    bool winnerSolids = (m.winner == 1) == gm.offlinePlayer1OwnSolid;
    EXPECT_EQ(winnerSolids ? gm.solidPoted : gm.stripedPoted, 7) << where;
    EXPECT_TRUE(final["foul"].is_null()) << where;
  }
}

class WholeMatches : public AIFixture, public ::testing::WithParamInterface<int> {
 protected:
  int table() const override { return GetParam(); }
};

TEST_P(WholeMatches, TwentySeededMatchesEachEndWithAWinner) {
  AutoplayLimits limits;
  limits.maxShots = 200;
  int fouls = 0, shotsTotal = 0;
  std::array<int, 3> wins{};
  for (int m = 1; m <= 20; ++m) {
    std::vector<Json> shots;
    AutoplayMatch result = playAutoplayMatch(*engine, m, table(), autoplayMatchSeed(42, m),
                                             [&](const Json& s) { shots.push_back(s); }, limits);
    expectSettled(result, shots);
    if (HasFatalFailure()) return;
    fouls += result.fouls;
    shotsTotal += result.shots;
    wins[static_cast<std::size_t>(result.winner)] += 1;
  }
  EXPECT_GT(wins[1], 0);
  EXPECT_GT(wins[2], 0);
  EXPECT_LT(fouls, shotsTotal);
}

INSTANTIATE_TEST_SUITE_P(Tables, WholeMatches, ::testing::Values(0, 1, 2, 3));

// The Pro level against the standard computer, each in either seat: every
// match ends with a winner by the rules, in the same settled state; the Pro
// plays through the same rule code, and it should win most of them.
class ProMatches : public WholeMatches {};

TEST_P(ProMatches, TwentySeededMatchesAgainstTheStandardComputerEachEndWithAWinner) {
  AutoplayLimits limits;
  limits.maxShots = 200;
  int proWins = 0, proTurns = 0;
  for (int m = 1; m <= 20; ++m) {
    AutoplaySeats seats;
    seats.pro[m % 2] = true;  // the Pro breaks in half the matches
    std::vector<Json> shots;
    AutoplayMatch result = playAutoplayMatch(*engine, m, table(), autoplayMatchSeed(7, m),
                                             [&](const Json& s) { shots.push_back(s); }, limits, seats);
    expectSettled(result, shots);
    if (HasFatalFailure()) return;
    proTurns += result.pro.turns;
    if (seats.pro[result.winner - 1]) ++proWins;
  }
  EXPECT_GT(proTurns, 20);
  EXPECT_GE(proWins, 14) << "the Pro won " << proWins << " of 20";
}

INSTANTIATE_TEST_SUITE_P(Tables, ProMatches, ::testing::Values(0, 1, 2, 3));

using Seats = AIFixture;

TEST_F(Seats, APersonsSeatIsNeverPlayedByTheComputer) {
  ASSERT_FALSE(ComputerOpponent::playsBothSeats());
  ASSERT_EQ(gm().offlinePlayerTurn, 1);
  engine->runFrames(60 * 20);
  EXPECT_FALSE(cue->isAITurn);
  EXPECT_FALSE(cue->dataSent || cue->shouldShot || CueControllerAI::releaseRunning()) << "player 1 shoots for themselves";

  // the person plays a soft foul into the head cushion; then the computer takes
  // its turn on its own, sweeping the cue over many frames
  gm().setHasCueInHand(false);
  cue->showBallHand(false, false);
  aimDegrees(180);
  cue->steps = 24;
  cue->shouldShot = true;
  ASSERT_TRUE(runUntil([&] { return cue->dataSent; }, 10));
  ASSERT_TRUE(runUntil([&] { return !cue->dataSent; }, 60 * 60));
  ASSERT_EQ(gm().offlinePlayerTurn, 2);
  std::set<int> angles;
  ASSERT_TRUE(runUntil([&] {
    if (cue->isAITurn && cue->cue) angles.insert(static_cast<int>(cue->cue->transform().rotation().eulerAngles().z * 4));
    return cue->dataSent;
  }, 60 * 60));
  EXPECT_GT(angles.size(), 4u) << "the sweep is seen over several frames";
  EXPECT_EQ(cue->steps, ShotPowerScript::kFullSteps);
}

using Record = AIFixture;

// A full-power shot from the lip of a pocket drops the cue ball within the
// frame it is struck in; when that frame is also one of the end-of-shot
// checks, the shot is struck and judged before the frame is over.
TEST_F(Record, AShotStruckAndJudgedInOneFrameIsRecordedOnceUnderItsSeat) {
  // the break is behind
  gm().ballsStriked = true;
  gm().setIsFirstCueDone(true);
  gm().IsFirstCue = true;
  placeBalls({{0, 0.019f, 1.45f}, {1, -3, -1.5f}, {8, 3, -1.5f}});
  aimDegrees(90);
  cue->steps = ShotPowerScript::kFullSteps;
  cue->shouldShot = true;
  cue->_SpawnBallsScript->updateCount = 9;  // the next frame checks whether the balls rest
  ShotRecorder record(1);
  record.afterFrame(cue);
  engine->runFrame();
  ASSERT_FALSE(cue->dataSent || cue->shouldShot) << "struck and judged in one frame";
  std::optional<Json> shot = record.afterFrame(cue);
  ASSERT_TRUE(shot.has_value()) << "the shot is in the record";
  EXPECT_EQ((*shot)["shot"], 1);
  EXPECT_EQ((*shot)["seat"], 1) << "under the seat that struck it";
  EXPECT_EQ((*shot)["potted"], Json::array({0}));
  EXPECT_EQ((*shot)["foul"], "You" + StaticStrings::potedCueBallOffline);
  EXPECT_EQ((*shot)["next"], 2);
  EXPECT_FALSE(record.inShot());
  engine->runFrames(30);
  EXPECT_FALSE(record.afterFrame(cue).has_value()) << "and only once";
}

std::filesystem::path cliDataDir() {
  return std::filesystem::temp_directory_path() / ("pool-ai-cli-" + std::to_string(::getpid()));
}

std::string runPool(const std::string& args) {
  std::string command = std::string(POOL_PROGRAM) + " --headless --assets '" POOL_BUILD_ASSETS "' --data-dir '" +
                        cliDataDir().string() + "' " + args + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
  return out;
}

TEST(AutoplayCommand, TheSameSeedPrintsTheSameMatchesApartFromWallTime) {
  std::string a = runPool("--autoplay --seed 5 --table 2 --matches 2");
  std::string b = runPool("--autoplay --seed 5 --table 2 --matches 2");
  std::string c = runPool("--autoplay --seed 6 --table 2 --matches 2");
  std::filesystem::remove_all(cliDataDir());
  std::regex wall(R"("wallSeconds":[0-9.e+-]+)");
  auto strip = [&](const std::string& s) { return std::regex_replace(s, wall, "\"wallSeconds\":_"); };
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(strip(a), strip(b));
  EXPECT_NE(strip(a), strip(c));

  std::istringstream lines(a);
  std::string line;
  int matchLines = 0, shotLines = 0;
  while (std::getline(lines, line)) {
    Json j = Json::parse(line);
    if (j.contains("winner") && j.contains("fouls")) {
      ++matchLines;
      EXPECT_TRUE(j["winner"] == 1 || j["winner"] == 2) << line;
      EXPECT_EQ(j["table"], 2);
      for (const char* key : {"match", "shots", "simulatedSeconds", "wallSeconds"}) EXPECT_TRUE(j.contains(key)) << key;
    } else {
      ++shotLines;
      for (const char* key : {"match", "shot", "seat", "potted", "foul", "next", "groups"}) {
        EXPECT_TRUE(j.contains(key)) << key << " in " << line;
      }
    }
  }
  EXPECT_EQ(matchLines, 2);
  EXPECT_GT(shotLines, 2);
}

TEST(AutoplayCommand, TheCommandLineTakesItsFlags) {
  EXPECT_NE(usageText().find("--autoplay"), std::string::npos);
  auto ok = parseCommandLine({"--headless", "--autoplay", "--seed", "3", "--table", "3", "--matches", "7"});
  ASSERT_TRUE(ok.options) << ok.error;
  EXPECT_TRUE(ok.options->autoplay);
  EXPECT_EQ(ok.options->table, 3);
  EXPECT_EQ(ok.options->matches, 7);
  EXPECT_EQ(ok.options->seed, 3u);
  auto vs = parseCommandLine({"--vs-computer", "--table=1"});
  ASSERT_TRUE(vs.options) << vs.error;
  EXPECT_TRUE(vs.options->vsComputer);
  EXPECT_EQ(vs.options->table, 1);
  for (auto bad : {std::vector<std::string>{"--table", "4"}, {"--table", "x"}, {"--matches", "0"}}) {
    auto r = parseCommandLine(bad);
    EXPECT_FALSE(r.options) << bad[0] << " " << bad[1];
    EXPECT_NE(r.error.find(bad[0]), std::string::npos) << r.error;
  }
}

}  // namespace
