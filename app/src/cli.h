#pragma once
// The command line of `pool`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<std::uint64_t> frames;
  std::uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;
  std::string assetDir;
  std::string scene;
  std::string screenshot;
  /// A shot to play headless (a JSON file); the result is printed as JSON.
  std::string simulate;
  /// With --simulate: play the shot through the game scene's frames instead.
  bool frameLoop = false;
  /// Strike the opening break at full power once the table is up (pictures, checks).
  bool breakShot = false;
  int width = 1920;
  int height = 1080;
  /// An offline match against the computer (instead of the practice table).
  bool vsComputer = false;
  /// Matches in which the computer plays both seats, each shot printed as JSON.
  bool autoplay = false;
  /// Stake table 0-3.
  int table = 0;
  int matches = 1;
  /// With --autoplay: a short line a person reads per match instead of JSON.
  bool summary = false;
  /// --seat1 / --seat2 pro: the computer plays that seat at the Pro level
  /// (autoplay, and seat 2 of --vs-computer); the standard computer otherwise.
  bool seatPro[2] = {false, false};
  /// With --simulate: write the shot's motion (every ball, every frame) to this JSON file.
  std::string trace;
  /// Where to write what a player could see, a few times a second (window tests).
  std::string probe;
  /// Where to write the mix of every sound the run played, as a WAV file; a
  /// line of JSON on how loud it got and whether anything clipped is printed.
  std::string mix;
  /// Where the game's server is (empty: the stored setting, else the default).
  std::string server;
  /// Play without the server.
  bool offline = false;
  /// The local videos from now on: "ready", "no-fill" or "aborted" (stored).
  std::string ads;
  /// The local store's payments from now on: "accept" or "decline" (stored).
  std::string storePayments;
  /// With --autoplay --headless --server: take a seat through matchmaking
  /// and let the computer play this device's seat.
  bool online = false;
  /// A headless client of a server runs this many times faster than real
  /// time (tests that start every client with the same scale).
  double timeScale = 1;
  /// For tests: with --online, the computer lets this device's clock run
  /// out on the K-th turn it is given in each match (0: never).
  int testTimeOutTurn = 0;
  /// With --online: befriend this player and challenge them to --table
  /// instead of a quick match (the friend's answer is accepted).
  std::string challenge;
  /// With --online: wait in the menu for a friend's challenge and accept it.
  bool acceptChallenges = false;
};

struct ParseResult {
  std::optional<CommandLine> options;
  std::string error;  // set when options is empty
};

/// Reads the arguments (without the program name).
ParseResult parseCommandLine(const std::vector<std::string>& args);

/// The text printed by --help.
std::string usageText();
