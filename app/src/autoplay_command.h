#pragma once
// pool --autoplay: whole offline matches in which the computer plays both
// seats, every shot and every match printed as one line of JSON.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {
class Engine;
}

/// How the computer plays each seat: pro[0] for seat 1, pro[1] for seat 2.
struct AutoplaySeats {
  bool pro[2] = {false, false};
  bool anyPro() const { return pro[0] || pro[1]; }
};

struct AutoplayMatch {
  int match = 0;
  int table = 0;
  std::uint64_t seed = 0;
  /// 1 or 2; 0 when the match did not end.
  int winner = 0;
  int shots = 0;
  int fouls = 0;
  /// Turns that passed without a shot (the shot clock ran out).
  int timeouts = 0;
  double simulatedSeconds = 0;
  double wallSeconds = 0;
  /// Why the match was stopped without a winner ("" when it ended).
  std::string stopped;
  /// The names of the two seats as the table showed them.
  std::string names[2];
  AutoplaySeats seats;
  /// The Pro seats' turns: how many, the makeable pots among them (a clear
  /// line, a cut under 60 degrees) and how many of those went in the pocket
  /// meant, and the CPU seconds each turn's thinking took.
  struct ProFigures {
    int turns = 0;
    int makeable = 0;
    int made = 0;
    std::vector<double> thinkSeconds;
  } pro;
};

struct AutoplayLimits {
  /// A match longer than this many shots is stopped.
  int maxShots = 400;
  /// Game seconds a turn may last from its start to its strike.
  double maxTurnSeconds = 120;
};

class CueController;

/// The record of one match's shots as --autoplay prints them. A shot is what
/// happens between a strike and the end of that shot; both can come in the
/// same frame (a hard shot that drops the cue ball at once), so the recorder
/// hears them from the cue controller instead of looking between frames. It
/// also hears the pots and the bubble's messages.
class ShotRecorder {
 public:
  explicit ShotRecorder(int match);
  ~ShotRecorder();
  ShotRecorder(const ShotRecorder&) = delete;
  ShotRecorder& operator=(const ShotRecorder&) = delete;

  /// Call after every frame with the scene's cue controller: the shot judged
  /// in that frame, if one was (match, shot, seat, potted, foul, next,
  /// groups, and the winner when the shot decided the match).
  std::optional<nlohmann::ordered_json> afterFrame(CueController* cue);
  /// A shot has been struck and not yet judged.
  bool inShot() const { return inShot_; }
  int shots() const { return shots_; }
  /// The balls potted in the last judged shot, with their pockets.
  const std::vector<std::pair<int, int>>& lastPots() const { return lastPots_; }
  int fouls() const { return fouls_; }

 private:
  void hook(CueController* cue);

  int match_;
  int shots_ = 0;
  int fouls_ = 0;
  bool inShot_ = false;
  bool judged_ = false;
  int seat_ = 1;
  std::vector<int> potted_;
  std::vector<std::pair<int, int>> pots_, lastPots_;
  std::vector<std::string> bubbles_;
  CueController* hooked_ = nullptr;
};

/// The random seed of match `match` (counting from 1) of a run seeded with `seed`.
std::uint64_t autoplayMatchSeed(std::uint64_t seed, int match);

/// Sets up a fresh offline match on the table, loads the game scene and plays
/// it to its end with the computer in both seats. onShot hears one JSON object
/// per shot. The scene stays loaded afterwards, so the final state can be read.
AutoplayMatch playAutoplayMatch(rt::Engine& engine, int match, int table, std::uint64_t seed,
                                const std::function<void(const nlohmann::ordered_json&)>& onShot,
                                const AutoplayLimits& limits = {}, const AutoplaySeats& seats = {});

/// The match summary line (wall seconds included).
nlohmann::ordered_json autoplayMatchJson(const AutoplayMatch& m);

enum class AutoplayOutput {
  /// every shot and every match as one line of JSON
  Json,
  /// one short sentence per match, for a person
  Summary,
};

/// The sentence a person reads about a finished (or stopped) match.
std::string autoplayMatchSummary(const AutoplayMatch& m);

/// Plays the matches and prints them (with a trace file, every shot's motion
/// is also written there: {"format": "pool-match-trace", "version": 1,
/// "shots": [{"match", "shot", "seat", "potted", "trace": a shot trace}]}); the process exit code (0, or 3 when a
/// match had to be stopped without a winner).
int runAutoplayCommand(rt::Engine& engine, std::uint64_t seed, int table, int matches, std::ostream& out,
                       AutoplayOutput output = AutoplayOutput::Json, const AutoplaySeats& seats = {},
                       const std::string& traceFile = {});
