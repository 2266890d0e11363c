/*
 * Turns the program's arguments into a filled CommandLine, or into one error message and no
 * options. Two tables drive it: a flag with a value maps to a handler that checks and stores the
 * text, and a switch maps to the bool it sets. One loop walks the arguments and stops at the first
 * error; when a flag is repeated, its last value wins. Rules about combinations are tested after
 * the loop, so the order of the flags on the command line makes no difference to them.
 */
#include "cli.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

// std::from_chars takes no sign and no leading space for an unsigned number, so "-5" and " 5"
// fail, as does a value too big for 64 bits. It stops at the first character that is not a digit,
// and the end test is what refuses "12x". In that case out already holds 12, so callers must not
// use it after a false.
bool parseUnsigned(const std::string& text, std::uint64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

// Splits at the first x: "1280x720" gives 1280 and 720. "1280x720x2" fails because "720x2" is not
// a number, and "x720" fails on its empty width. w and h are written only when both halves pass,
// so a failure leaves them as they were.
bool parseSize(const std::string& text, int& w, int& h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  std::uint64_t a = 0, b = 0;
  if (!parseUnsigned(text.substr(0, x), a) || !parseUnsigned(text.substr(x + 1), b)) return false;
  // The range is tested on the 64-bit values, before the casts, so a huge number cannot be cut
  // down to an int that looks valid.
  if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

// Follows the handlers' convention: the return value is the error text, and empty means success.
// The flag is passed in only for the message, so both seats can share this. The match is exact, so
// "Pro" is refused and pro keeps its value.
std::string parseLevel(const std::string& flag, const std::string& v, bool& pro) {
  if (v == "pro" || v == "standard") {
    pro = v == "pro";
    return {};
  }
  return flag + " needs pro or standard, got '" + v + "'";
}

}  // namespace

// Written by hand, apart from the tables in parseCommandLine(). Defaults and ranges named here
// repeat the initial values in CommandLine and the limits in the handlers, so a change to one has
// to be made in the other.
std::string usageText() {
  return "usage: pool [options]\n"
         "\n"
         "Eight-ball pool. With no options the game opens in a window.\n"
         "\n"
         "  --headless            run without a window on the simulated clock\n"
         "  --frames N            stop after N frames (headless: default 600, --screenshot: 60;\n"
         "                        a window runs until it is closed unless given)\n"
         "  --seed S              seed of the game's random source (default 0 headless; a window\n"
         "                        or an --online client draws its own)\n"
         "  --data-dir DIR        where the player's settings and log live\n"
         "                        (default $XDG_DATA_HOME/pool or ~/.local/share/pool)\n"
         "  --assets DIR          where the game's assets are (default: next to the program)\n"
         "  --scene NAME          start in this scene\n"
         "  --screenshot FILE.png render headless and write the last frame as a PNG\n"
         "  --size WxH            screen size for --screenshot, window size otherwise\n"
         "                        (default 1920x1080, a window made smaller to fit the desktop)\n"
         "  --simulate FILE.json  (with --headless) simulate one shot from a file to rest and\n"
         "                        print where every ball ended and what happened, as JSON\n"
         "  --frame-loop          with --simulate: play the shot through the game scene's\n"
         "                        frames instead (slower; the same answer)\n"
         "  --trace FILE.json     with --simulate: also write the shot's motion, every ball\n"
         "                        at every frame, as JSON (tools/plot_trace.py draws it)\n"
         "  --break               strike the opening break at full power as the table starts\n"
         "  --vs-computer         an offline match against the computer\n"
         "  --table N             stake table 0-3 (200, 1000, 5000, 20000 gold; default 0)\n"
         "  --autoplay            the computer plays both seats of whole matches; every\n"
         "                        shot and every match is printed as one line of JSON\n"
         "  --matches N           matches to play with --autoplay (default 1)\n"
         "  --summary             with --autoplay: one short line per match for a person to\n"
         "                        read instead of JSON, and the log only in the log file\n"
         "  --seat1 LEVEL         how the computer plays seat 1 with --autoplay: standard\n"
         "                        (the default) or pro\n"
         "  --seat2 LEVEL         the same for seat 2 (also the computer of --vs-computer)\n"
         "  --probe FILE          write what a player could see (scene, turn, buttons and\n"
         "                        where they are) to FILE as JSON, a few times a second\n"
         "  --mix FILE.wav        when the run ends, write the mix of every sound it played\n"
         "                        (as the window's mixer makes it) and print a line of JSON\n"
         "                        with its peak and its clipped samples\n"
         "  --server URL          the game's server, [http://]HOST[:PORT] (default: the stored\n"
         "                        setting ServerUrl, else for a window http://127.0.0.1:7480,\n"
         "                        the server `make run` starts; headless runs go online only\n"
         "                        when given one)\n"
         "  --offline             play without the server\n"
         "  --ads MODE            the game's own videos from now on: ready, no-fill (none to\n"
         "                        show) or aborted (a video stops half-way); kept\n"
         "  --store-payments P    the game's own store from now on: accept or decline\n"
         "                        payments; kept\n"
         "  --online              with --headless --autoplay --server: log in, take a seat at\n"
         "                        --table through matchmaking (a person, or the computer after\n"
         "                        20 s) and let the computer play this device's seat; every\n"
         "                        shot and match is printed as JSON naming players by their ids\n"
         "  --challenge ID        with --online: add the player ID as a friend in the friends\n"
         "                        view, wait until the friend is online, challenge them to\n"
         "                        --table and accept their answer (a match of the two)\n"
         "  --accept-challenges   with --online: wait in the menu for a friend's challenge and\n"
         "                        accept it in the invitation dialog\n"
         "  --time-scale K        a headless client of a server runs K times faster than real\n"
         "                        time (1-8; for tests whose clients all use the same K)\n"
         "  --test-time-out-turn K  for tests, with --online: on the K-th turn this device is\n"
         "                        given in each match the computer does not shoot and lets\n"
         "                        the clock run out (a computer player never does)\n"
         "  --help                show this text\n"
         "  --version             show the version\n";
}

// The result holds either options or an error, not both. Handlers and switches refer to the local
// cl, so the two tables must not outlive this call; cl itself is copied into the result.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  using Handler = std::function<std::string(const std::string&)>;
  // flags that take a value
  std::map<std::string, Handler> valued = {
      {"--frames", [&](const std::string& v) -> std::string {
         // Parsed into a local first, so that cl.frames stays empty unless a good number was
         // given. That keeps "not given" apart from --frames 0.
         std::uint64_t n = 0;
         if (!parseUnsigned(v, n)) return "--frames needs a whole number, got '" + v + "'";
         cl.frames = n;
         return {};
       }},
      {"--seed", [&](const std::string& v) -> std::string {
         if (!parseUnsigned(v, cl.seed)) return "--seed needs a whole number, got '" + v + "'";
         // The default seed is also 0, so the value alone could not show whether the user chose
         // it.
         cl.seedGiven = true;
         return {};
       }},
      {"--data-dir", [&](const std::string& v) -> std::string { cl.dataDir = v; return {}; }},
      {"--assets", [&](const std::string& v) -> std::string { cl.assetDir = v; return {}; }},
      {"--scene", [&](const std::string& v) -> std::string { cl.scene = v; return {}; }},
      {"--screenshot", [&](const std::string& v) -> std::string { cl.screenshot = v; return {}; }},
      {"--simulate", [&](const std::string& v) -> std::string { cl.simulate = v; return {}; }},
      {"--probe", [&](const std::string& v) -> std::string { cl.probe = v; return {}; }},
      {"--mix", [&](const std::string& v) -> std::string { cl.mix = v; return {}; }},
      {"--ads", [&](const std::string& v) -> std::string {
         // After this test cl.ads is either empty, meaning the flag was not given, or exactly one
         // of the three words.
         if (v != "ready" && v != "no-fill" && v != "aborted") return "--ads needs ready, no-fill or aborted, got '" + v + "'";
         cl.ads = v;
         return {};
       }},
      {"--store-payments", [&](const std::string& v) -> std::string {
         if (v != "accept" && v != "decline") return "--store-payments needs accept or decline, got '" + v + "'";
         cl.storePayments = v;
         return {};
       }},
      {"--trace", [&](const std::string& v) -> std::string { cl.trace = v; return {}; }},
      {"--seat1", [&](const std::string& v) -> std::string { return parseLevel("--seat1", v, cl.seatPro[0]); }},
      {"--seat2", [&](const std::string& v) -> std::string { return parseLevel("--seat2", v, cl.seatPro[1]); }},
      {"--table", [&](const std::string& v) -> std::string {
         std::uint64_t n = 0;
         // The number is unsigned, so only the upper end needs a test; "-1" has already failed in
         // parseUnsigned().
         if (!parseUnsigned(v, n) || n > 3) return "--table needs a table number 0-3, got '" + v + "'";
         cl.table = static_cast<int>(n);
         return {};
       }},
      {"--matches", [&](const std::string& v) -> std::string {
         std::uint64_t n = 0;
         // The upper limit keeps the number inside an int, and also below the step of 1000003 that
         // autoplayMatchSeed() puts between neighbouring seeds, so their runs do not share match
         // seeds.
         if (!parseUnsigned(v, n) || n < 1 || n > 1000000) return "--matches needs a whole number 1-1000000, got '" + v + "'";
         cl.matches = static_cast<int>(n);
         return {};
       }},
      {"--time-scale", [&](const std::string& v) -> std::string {
         std::uint64_t n = 0;
         // Only whole factors pass, though the field is a double: "1.5" fails because parsing
         // stops at the point.
         if (!parseUnsigned(v, n) || n < 1 || n > 8) return "--time-scale needs a whole number 1-8, got '" + v + "'";
         cl.timeScale = static_cast<double>(n);
         return {};
       }},
      {"--test-time-out-turn", [&](const std::string& v) -> std::string {
         std::uint64_t n = 0;
         // Zero is refused because 0 in this field means never, and the check after the loop
         // relies on that to tell whether the flag was given.
         if (!parseUnsigned(v, n) || n < 1 || n > 1000) return "--test-time-out-turn needs a turn number 1-1000, got '" + v + "'";
         cl.testTimeOutTurn = static_cast<int>(n);
         return {};
       }},
      {"--server", [&](const std::string& v) -> std::string {
         // "--server=" arrives here as an empty value. Stored, it would look the same as no flag
         // at all, which is how the --online check reads an empty server.
         if (v.empty()) return "--server needs an address such as http://127.0.0.1:7480";
         cl.server = v;
         return {};
       }},
      {"--challenge", [&](const std::string& v) -> std::string {
         // Empty is refused for the same reason as with --server. Beyond that only the length is
         // limited, to 64 bytes; the form of the id is not examined here.
         if (v.empty() || v.size() > 64) return "--challenge needs a player id";
         cl.challenge = v;
         return {};
       }},
      {"--size", [&](const std::string& v) -> std::string {
         if (!parseSize(v, cl.width, cl.height)) return "--size needs WIDTHxHEIGHT (16..8192), got '" + v + "'";
         return {};
       }},
  };
  // A switch can only be turned on, so repeating one is harmless. Both spellings of help set the
  // same bool.
  std::map<std::string, bool*> switches = {
      {"--help", &cl.help}, {"-h", &cl.help}, {"--version", &cl.version}, {"--headless", &cl.headless}, {"--break", &cl.breakShot},
      {"--frame-loop", &cl.frameLoop},
      {"--vs-computer", &cl.vsComputer}, {"--autoplay", &cl.autoplay}, {"--summary", &cl.summary},
      {"--offline", &cl.offline}, {"--online", &cl.online}, {"--accept-challenges", &cl.acceptChallenges}};

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool inlineValue = false;
    // The "=" form is meant for arguments that begin with "--". The split is at the first "=", so
    // "--data-dir=a=b" gives the value "a=b". Something like "-h=1" stays whole and ends as an
    // unknown option.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    // A switch with a value, such as "--offline=no", is not accepted here. It falls through to the
    // valued flags, is not found there and is reported as unknown, instead of being turned on
    // against the user's wish.
    if (auto s = switches.find(arg); s != switches.end() && !inlineValue) {
      *s->second = true;
      continue;
    }
    auto h = valued.find(arg);
    // The message quotes args[i] and not arg, so the user sees the argument as typed, with any
    // "=value" part.
    if (h == valued.end()) return {std::nullopt, "unknown option '" + args[i] + "' (see pool --help)"};
    if (!inlineValue) {
      // The next argument is taken as the value whatever it looks like: "--scene --headless" sets
      // the scene to "--headless". The extra step of i keeps the loop from reading the value again
      // as a flag.
      if (i + 1 >= args.size()) return {std::nullopt, arg + " needs a value (see pool --help)"};
      value = args[++i];
    }
    // An empty string from the handler means that the value was stored. The first complaint ends
    // the parse, so the user hears of one error at a time.
    if (std::string e = h->second(value); !e.empty()) return {std::nullopt, e};
  }
  // All three partners must be on the command line: an empty cl.server means the flag was not
  // given, and no stored setting is looked at here.
  if (cl.online && (!cl.autoplay || !cl.headless || cl.server.empty() || cl.offline))
    return {std::nullopt, "--online plays with --headless --autoplay --server URL (see pool --help)"};
  if (cl.testTimeOutTurn > 0 && !cl.online) return {std::nullopt, "--test-time-out-turn plays with --online (see pool --help)"};
  if ((!cl.challenge.empty() || cl.acceptChallenges) && !cl.online)
    return {std::nullopt, "--challenge and --accept-challenges play with --online (see pool --help)"};
  // Comes after the --online test, so a user who gives both flags without --online is told about
  // that first.
  if (!cl.challenge.empty() && cl.acceptChallenges)
    return {std::nullopt, "--challenge already accepts the friend's answer: give one of --challenge and --accept-challenges"};
  // --help and --version are handed back like other options, for the caller to act on. They do not
  // cut the parse short, so a bad flag beside --help still gives an error.
  return {cl, {}};
}
