#pragma once
// pool --headless --autoplay --online: a real client of the server that logs
// in, takes a seat through matchmaking at a table, and lets the computer play
// this device's seat. Every shot and every match is printed as one line of
// JSON from this device's view, naming the players by their ids, so the two
// devices of one match print the same shots.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {
class Engine;
}
class CueController;

/// The shots of an online match as this device sees them: its own shots when
/// it judges them, the opponent's when the turn (or the result) comes back.
class OnlineShotRecorder {
 public:
  OnlineShotRecorder(int match, std::string me, std::string opponent);
  ~OnlineShotRecorder();
  OnlineShotRecorder(const OnlineShotRecorder&) = delete;
  OnlineShotRecorder& operator=(const OnlineShotRecorder&) = delete;

  /// Call after every frame with the scene's cue controller.
  std::vector<nlohmann::ordered_json> afterFrame(CueController* cue);
  int shots() const { return shots_; }
  int fouls() const { return fouls_; }
  int timeouts() const { return timeouts_; }
  /// The winner's id once the match has one.
  const std::optional<std::string>& winner() const { return winner_; }

 private:
  void hook(CueController* cue);
  nlohmann::ordered_json line(const std::string& shooter, std::vector<int> potted, const std::string& foul,
                              bool decided, bool localWon, int called);
  /// A turn whose clock ran out: nothing struck, the ball in hand to the next.
  nlohmann::ordered_json timeOutLine(const std::string& shooter, bool nextHasBallInHand);
  std::string nextShooter() const;

  int match_;
  std::string me_, opponent_;
  int shots_ = 0, fouls_ = 0, timeouts_ = 0;
  std::vector<int> myPots_;
  bool myShot_ = false;
  bool theirShot_ = false;
  int myCalled_ = 0, theirCalled_ = 0;  // the pocket called for the shot, 0 none
  std::string theirFoul_;
  std::vector<nlohmann::ordered_json> ready_;
  std::optional<std::string> winner_;
  CueController* hooked_ = nullptr;
};

/// How a match's seat is sought from the menu: "" once the matching screen
/// is on its way (the stake in `stake`), else why not. Empty: the table's
/// button, a quick match.
using OnlineSeatStart = std::function<std::string(rt::Engine& engine, int match, std::int32_t& stake)>;

/// Logs in, plays `matches` matches at the table through matchmaking (or
/// the seats `startSeat` finds) and prints them; the exit code (0, 3 when a
/// match could not be played to its end).
/// With timeOutTurn k > 0 (for tests) the computer lets the clock run out on
/// the k-th turn this device is given in each match.
int runOnlineAutoplayCommand(rt::Engine& engine, int table, int matches, int timeOutTurn, std::ostream& out,
                             const OnlineSeatStart& startSeat = {});

/// Frames until the condition holds, at most `seconds` of game time.
bool runOnlineFramesUntil(rt::Engine& engine, double seconds, const std::function<bool()>& done);
