/*
 * Plays whole offline matches frame by frame with the computer in both seats, and reports shots
 * and matches as JSON or as sentences. The command loops over the matches; for each one the match
 * function drives the engine and asks a recorder after every frame whether a shot was judged. The
 * recorder gathers strikes, pots and messages through callbacks, so it has to be hooked before the
 * strike it should see. Turn, groups and winner come from the GameManager singleton, which all
 * matches share.
 */
#include "autoplay_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <vector>

#include "ai/computer_opponent.h"
#include "ai/pro_opponent.h"
#include "game_services.h"
#include "match/cue_controller.h"
#include "match/shot_replay.h"
#include "runtime/game_object.h"
#include "simulate_command.h"
#include "match/game_manager.h"
#include "match/shot_log.h"
#include "match/static_strings.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/random.h"

namespace {

constexpr const char* kGameScene = "Game";
constexpr float kBallRadius = 0.19f;

// Keeps three decimals: 12.34567 becomes 12.346.
double roundMillis(double seconds) { return std::round(seconds * 1000) / 1000; }

// Null until the players have types. One flag settles both seats, since their groups are opposite:
// if seat 1 owns solids, seat 2 gets stripes.
nlohmann::ordered_json groupsJson() {
  GameManager& gm = GameManager::Instance();
  if (!gm.playersHaveTypes) return nullptr;
  bool p1 = gm.offlinePlayer1OwnSolid;
  return {{"1", p1 ? "solids" : "stripes"}, {"2", p1 ? "stripes" : "solids"}};
}

bool matchDecided() {
  GameManager& gm = GameManager::Instance();
  return gm.rawWon() || gm.rawLost();
}

// Any value other than Player::_1 reads as seat 2, so call this only once matchDecided() is true.
int winnerSeat() { return GameManager::Instance().PlayerWon == Player::_1 ? 1 : 2; }

}  // namespace

// The callback captures this, so the recorder must stay at one address and take the callback back
// when it dies. Pots are noted at any time, but the next strike empties both lists.
ShotRecorder::ShotRecorder(int match) : match_(match) {
  ShotLog::setRecorder([this](const ShotEvent& e) {
    if (e.kind == ShotEvent::Kind::Pot) {
      potted_.push_back(e.ball);
      pots_.emplace_back(e.ball, e.pocket);
    }
  });
}

// The callbacks point at this recorder, while the log and the loaded scene can outlive it, so each
// is replaced by an empty one. The hooked controller must still exist here.
ShotRecorder::~ShotRecorder() {
  ShotLog::setRecorder({});
  if (hooked_) {
    hooked_->onBubble = {};
    hooked_->onStruck = {};
    hooked_->onShotOver = {};
  }
}

void ShotRecorder::hook(CueController* cue) {
  // afterFrame() calls this every frame, so a controller that is already hooked is left alone.
  if (!cue || cue == hooked_) return;
  cue->onBubble = [this](const std::string& message) { bubbles_.push_back(message); };
  cue->onStruck = [this] {
    inShot_ = true;
    // The seat is noted at the strike because the turn may have passed on by the time the shot is
    // judged.
    seat_ = GameManager::Instance().offlinePlayerTurn;
    potted_.clear();
    pots_.clear();
    bubbles_.clear();
  };
  // An end without a strike before it leaves judged_ false and yields no record. Only the flag is
  // set here; afterFrame() builds the record once the frame is over.
  cue->onShotOver = [this] { judged_ = inShot_; };
  hooked_ = cue;
}

std::optional<nlohmann::ordered_json> ShotRecorder::afterFrame(CueController* cue) {
  hook(cue);
  if (!judged_) return std::nullopt;
  // Clearing both flags makes each judged shot come out once: the next call returns nullopt until
  // another shot ends.
  judged_ = false;
  inShot_ = false;
  GameManager& gm = GameManager::Instance();
  nlohmann::ordered_json shot;
  shot["match"] = match_;
  shot["shot"] = ++shots_;
  shot["seat"] = seat_;
  shot["potted"] = potted_;
  // Any message since the strike makes the shot a foul. With several, the last one is named and
  // the count still rises by one.
  if (!bubbles_.empty()) {
    ++fouls_;
    shot["foul"] = bubbles_.back();
  } else {
    shot["foul"] = nullptr;
  }
  bool decided = matchDecided();
  shot["next"] = decided ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(gm.offlinePlayerTurn);
  shot["groups"] = groupsJson();
  if (decided) shot["winner"] = winnerSeat();
  // The caller reads lastPots() after this returns, so the pots are copied before the working list
  // is emptied.
  lastPots_ = pots_;
  pots_.clear();
  potted_.clear();
  bubbles_.clear();
  return shot;
}

std::uint64_t autoplayMatchSeed(std::uint64_t seed, int match) {
  // The wide step keeps the matches of neighbouring runs apart: seed 5 gives 5000016 for match 1,
  // seed 6 gives 6000019. Overflow wraps, as the arithmetic is unsigned.
  return seed * 1000003u + static_cast<std::uint64_t>(match);
}

AutoplayMatch playAutoplayMatch(rt::Engine& engine, int match, int table, std::uint64_t seed,
                                const std::function<void(const nlohmann::ordered_json&)>& onShot,
                                const AutoplayLimits& limits, const AutoplaySeats& seats) {
  auto wallStart = std::chrono::steady_clock::now();
  AutoplayMatch result;
  result.match = match;
  result.table = table;
  result.seed = seed;
  result.seats = seats;

  // Seeding comes before the setup and the scene load, so that draws made there belong to the
  // repeatable sequence too.
  rt::Random::seed(seed);
  ComputerOpponent::setPlaysBothSeats(true);
  prepareLocalMatch(true, table);
  GameManager& gm = GameManager::Instance();
  for (int k = 0; k < 2; ++k) gm.computerLevels[k] = seats.pro[k] ? ComputerLevel::Pro : ComputerLevel::Standard;
  // the Pro thinks for a fixed game time, so a seeded match plays the same on any machine
  ProOpponent::setFixedThinking(true);
  // a match starts with no pocket call pending, whatever the last one left
  gm.setIsTurnCallPocket(false);
  gm.calledPocket = true;
  if (!engine.loadSceneNow(kGameScene)) {
    result.stopped = "the game scene could not be loaded";
    return result;
  }

  ShotRecorder record(match);
  record.afterFrame(gm.cueController);  // hooked before the first frame's strike could come
  // The engine is shared by all matches of a run, so play time is measured as a difference from
  // this point.
  double simStart = engine.time().time;
  double turnStart = simStart;
  int turn = gm.offlinePlayerTurn;
  // Starts past the turns already listed, so that none of them is paired with a shot of this
  // match.
  std::size_t proTurnsSeen = ProOpponent::turns().size();
  while (true) {
    engine.runFrame();
    CueController* cue = gm.cueController;
    if (!cue) {
      result.stopped = "the game scene has no cue controller";
      break;
    }
    if (auto shot = record.afterFrame(cue)) {
      result.shots = record.shots();
      result.fouls = record.fouls();
      int seat = (*shot)["seat"];
      const auto& proTurns = ProOpponent::turns();
      // Seat 1 is pro[0]. One turn record is used up per judged shot of a Pro seat, in list order.
      if (seats.pro[seat == 1 ? 0 : 1] && proTurnsSeen < proTurns.size()) {
        const ProOpponent::TurnRecord& r = proTurns[proTurnsSeen++];
        ++result.pro.turns;
        result.pro.thinkSeconds.push_back(r.cpuSeconds);
        if (r.shot.makeable()) {
          ++result.pro.makeable;
          bool madeIt = false;
          for (auto [ball, pocket] : record.lastPots()) {
            if (ball == r.shot.ball) madeIt = true;
          }
          if (madeIt) ++result.pro.made;
        }
      }
      if (onShot) onShot(*shot);
      // Restarts the turn timer and takes over the new seat, so that the normal change after a
      // shot is not counted as a timeout below.
      turnStart = engine.time().time;
      turn = gm.offlinePlayerTurn;
      // The key exists only when the shot decided the match. It is tested before the shot limit,
      // so a win on the last allowed shot still counts.
      if (shot->contains("winner")) {
        result.winner = (*shot)["winner"];
        break;
      }
      if (result.shots >= limits.maxShots) {
        result.stopped = "no winner after " + std::to_string(limits.maxShots) + " shots";
        break;
      }
    }
    // A judged shot has already updated turn, so a seat change seen here with no shot running
    // means that the turn passed without a strike.
    if (!record.inShot() && gm.offlinePlayerTurn != turn) {
      ++result.timeouts;
      // (its message belongs to no shot: the record keeps only what comes after a strike)
      rt::log::warn("autoplay: match {}: seat {} ran out of time", match, turn);
      turn = gm.offlinePlayerTurn;
      turnStart = engine.time().time;
    }
    // Ends a turn that neither strikes nor passes on, which would otherwise keep the loop running
    // forever. The test is skipped while a shot is in motion.
    if (!record.inShot() && engine.time().time - turnStart > limits.maxTurnSeconds) {
      result.stopped = "a turn of seat " + std::to_string(gm.offlinePlayerTurn) + " never struck";
      break;
    }
    if (engine.quitRequested()) {
      result.stopped = "quit";
      break;
    }
  }
  result.names[0] = StaticStrings::offlineModePlayer1Name + (seats.pro[0] ? " (Pro)" : "");
  result.names[1] = StaticStrings::offlineModePlayer2Name + (seats.pro[1] ? " (Pro)" : "");
  // These settings are static or live in the singleton, so they would carry over into whatever is
  // played next.
  ComputerOpponent::setPlaysBothSeats(false);
  ProOpponent::setFixedThinking(false);
  gm.computerLevels = {ComputerLevel::Standard, ComputerLevel::Standard};
  result.simulatedSeconds = engine.time().time - simStart;
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return result;
}

// A winner of 0 is written as null. The keys "stopped", "seats" and "pro" appear only when they
// apply, so a reader must treat them as optional.
nlohmann::ordered_json autoplayMatchJson(const AutoplayMatch& m) {
  nlohmann::ordered_json j;
  j["match"] = m.match;
  j["table"] = m.table;
  j["seed"] = m.seed;
  j["winner"] = m.winner ? nlohmann::ordered_json(m.winner) : nlohmann::ordered_json(nullptr);
  j["shots"] = m.shots;
  j["fouls"] = m.fouls;
  j["timeouts"] = m.timeouts;
  j["simulatedSeconds"] = roundMillis(m.simulatedSeconds);
  if (!m.stopped.empty()) j["stopped"] = m.stopped;
  if (m.seats.anyPro()) {
    j["seats"] = {{"1", m.seats.pro[0] ? "pro" : "standard"}, {"2", m.seats.pro[1] ? "pro" : "standard"}};
    nlohmann::ordered_json think = nlohmann::ordered_json::array();
    for (double t : m.pro.thinkSeconds) think.push_back(roundMillis(t));
    j["pro"] = {{"turns", m.pro.turns}, {"makeable", m.pro.makeable}, {"made", m.pro.made}, {"thinkSeconds", think}};
  }
  j["wallSeconds"] = roundMillis(m.wallSeconds);
  return j;
}

namespace {

const char* tableName(int table) {
  static const char* const names[] = {"MaCao", "Paris", "New York", "Cairo"};
  return table >= 0 && table < 4 ? names[table] : "?";
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

std::string autoplayMatchSummary(const AutoplayMatch& m) {
  std::string who = m.names[0] + " and " + m.names[1];
  std::string where = std::string(" on the ") + tableName(m.table) + " table";
  // Rounding to whole seconds comes before the split, so 119.6 reads as 2 min 0 s and not as 1 min
  // 60 s.
  int seconds = static_cast<int>(std::lround(m.simulatedSeconds));
  std::string played = std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s of play";
  // A stopped match has to leave here: the lines below would take its winner of 0 for seat 1.
  if (!m.stopped.empty()) {
    return "Match " + std::to_string(m.match) + where + ": " + who + " did not finish (" + m.stopped + ") after " +
           plural(m.shots, "shot", "shots") + ".";
  }
  const std::string& winner = m.names[m.winner == 2 ? 1 : 0];
  const std::string& loser = m.names[m.winner == 2 ? 0 : 1];
  return "Match " + std::to_string(m.match) + where + ": " + winner + " beat " + loser + " in " +
         plural(m.shots, "shot", "shots") + " (" + plural(m.fouls, "foul", "fouls") + ", " + played + ").";
}

int runAutoplayCommand(rt::Engine& engine, std::uint64_t seed, int table, int matches, std::ostream& out,
                       AutoplayOutput output, const AutoplaySeats& seats, const std::string& traceFile) {
  int code = 0;
  nlohmann::json traces = nlohmann::json::array();
  for (int m = 1; m <= matches; ++m) {
    AutoplayMatch result = playAutoplayMatch(engine, m, table, autoplayMatchSeed(seed, m), [&](const nlohmann::ordered_json& shot) {
      if (output == AutoplayOutput::Json) out << shot.dump() << '\n';
      if (traceFile.empty()) return;
      // Looked up again for every shot, because each match loads the scene anew. This runs before
      // the next frame, while the judged shot is still the last one. Without a ShotReplay the shot
      // gets no trace.
      rt::GameObject* replay = rt::GameObject::find("ShotReplay");
      ShotReplay* r = replay ? replay->getComponent<ShotReplay>() : nullptr;
      if (!r) return;
      traces.push_back({{"match", shot["match"]}, {"shot", shot["shot"]}, {"seat", shot["seat"]}, {"potted", shot["potted"]},
                        {"trace", shotMotionJson(r->lastShot(), kBallRadius)}});
    }, AutoplayLimits{}, seats);
    if (output == AutoplayOutput::Json) {
      // std::endl flushes, so a reader on a pipe gets each finished match while the next one is
      // played.
      out << autoplayMatchJson(result).dump() << std::endl;
    } else {
      out << autoplayMatchSummary(result) << std::endl;
    }
    if (!result.stopped.empty()) {
      rt::log::error("autoplay: match {} stopped: {}", m, result.stopped);
      code = 3;
      // Only a quit ends the run; after any other stop the next match is still played.
      if (result.stopped == "quit") break;
    }
  }
  if (!traceFile.empty()) {
    nlohmann::json doc = {{"format", "pool-match-trace"}, {"version", 1}, {"ballRadius", kBallRadius}, {"shots", traces}};
    // A stopped match's code 3 takes precedence; a failed write gives 1 only when nothing else
    // went wrong.
    if (!writeJsonFile(traceFile, doc) && code == 0) code = 1;
  }
  return code;
}
