// The online session against a local poolserver.
//   bench_online [--logins 20] [--events 400] [--messages 400]
// 1. Login to menu: the real game, headless on the paced clock, from the
//    login scene's start to the menu with the records merged; a new player
//    (account made, initial records written) and a returning one. Baseline:
//    one bare custom-id login request on a fresh connection, same run.
// 2. Room event round trip between two clients in one room: a client raises
//    an event and the other raises it back. Transport: both are bare room
//    clients polling in a loop. Channel: the second is the game, whose event
//    channel hands one event to its handler per frame at the end of the frame
//    (60 frames a second), and the handler raises the answer.
// 3. Friends through the chat service, bare chat clients: a watched friend's
//    presence from its set-status to the watcher (what a row's "Online"
//    waits for), and a private message sent and answered (an invitation and
//    its reply, without the player's press). Baseline: the room event round
//    trip of 2.

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "bench_common.h"
#include "core/io_manager.h"
#include "economy/data_manager.h"
#include "engine_setup.h"
#include "game_services.h"
#include "match/data_game_manager.h"
#include "match/game_manager.h"
#include "netclient/chat_client.h"
#include "netclient/room_client.h"
#include "online/bi_raise_event_manager.h"
#include "online/online_services.h"
#include "online/playfab_manager.h"
#include "protocol/backend.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/stored_settings.h"

namespace {

using Clock = std::chrono::steady_clock;
using N = NameEventRaise;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Game {
  std::unique_ptr<rt::Engine> engine;
  std::filesystem::path data;

  Game(std::uint16_t port, const std::filesystem::path& folder) : data(folder) {
    rt::setDataDirectory(data);
    GameManager::ResetInstance();
    DataGameManager::ResetInstance();
    DataManager::ResetInstance();
    IOManager::ResetInstance();
    BIRaiseEventManager::ResetStatics();
    if (!startGameServices(POOL_BUILD_ASSETS)) throw std::runtime_error("the game's assets did not load");
    OnlineServices::Instance().Configure(ServerAddress{"127.0.0.1", port});
    rt::EngineConfig config;
    config.assetRoot = POOL_BUILD_ASSETS;
    config.clock = std::make_unique<rt::PacedClock>();
    engine = std::make_unique<rt::Engine>(std::move(config));
    std::string why;
    if (!setUpGameModules(*engine, false, why)) throw std::runtime_error(why);
  }
  ~Game() {
    engine.reset();
    OnlineServices::Reset();
    DataManager::ResetInstance();
    IOManager::ResetInstance();
    rt::resetStoredSettings();
  }
  PlayFabManager* session() { return GameManager::Instance().playfabManager; }
  bool inMenu() {
    return engine->activeSceneName() == "Menu" && session() && session()->LoadSceneMenuComplete && session()->LoggedIn();
  }
  // milliseconds from the login scene's start to the menu, or -1
  double login() {
    auto t0 = Clock::now();
    if (!engine->loadSceneNow("LoginSplash")) return -1;
    for (int i = 0; i < 600 && !inMenu(); ++i) engine->runFrame();
    return inMenu() ? ms(Clock::now() - t0) : -1;
  }
};

void report(const char* what, std::vector<double> v, double baseline) {
  double p50 = bench::percentile(v, 0.5), p99 = bench::percentile(v, 0.99);
  std::printf("  %-40s p50 %7.2f ms  p99 %7.2f ms", what, p50, p99);
  if (baseline > 0) std::printf("  (%.1fx the baseline)", p50 / baseline);
  std::printf("\n");
}

void loginToMenu(std::uint16_t port, int logins) {
  // the baseline: a bare login request
  std::vector<double> bare;
  for (int i = 0; i < logins; ++i) {
    auto t0 = Clock::now();
    bench::login(port, "bench-bare-" + std::to_string(i) + "-" + std::to_string(bench::nowMicros()));
    bare.push_back(ms(Clock::now() - t0));
  }
  std::vector<double> fresh, again;
  auto root = std::filesystem::temp_directory_path() / ("pool-bench-online-" + std::to_string(getpid()));
  for (int i = 0; i < logins; ++i) {
    auto folder = root / std::to_string(i);
    std::filesystem::remove_all(folder);
    {
      Game g(port, folder);
      double t = g.login();
      if (t < 0) throw std::runtime_error("a new player did not reach the menu");
      fresh.push_back(t);
    }
    {
      Game g(port, folder);
      double t = g.login();
      if (t < 0) throw std::runtime_error("a returning player did not reach the menu");
      again.push_back(t);
    }
  }
  std::filesystem::remove_all(root);
  std::vector<double> b = bare;
  double baseline = bench::percentile(b, 0.5);
  std::printf("login to menu (%d logins each):\n", logins);
  report("bare login request (baseline)", bare, 0);
  report("new player, login scene to menu", fresh, baseline);
  report("returning player, login scene to menu", again, baseline);
}

// A bare room client of a new guest, connected.
std::unique_ptr<net::RoomClient> bareClient(std::uint16_t port, net::RoomListener listener) {
  bench::Guest g = bench::login(port, "bench-peer-" + std::to_string(bench::nowMicros()));
  auto c = std::make_unique<net::RoomClient>(std::move(listener));
  c->connect("127.0.0.1", port, g.id, g.token);
  for (int i = 0; i < 500 && !c->connected(); ++i) {
    c->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!c->connected()) throw std::runtime_error("a room client did not connect");
  return c;
}

bool joinBoth(net::RoomClient& a, const std::function<void()>& pollA, net::RoomClient& b, const std::string& room) {
  proto::rt::RoomOptions options;
  options.maxPlayers = 2;
  a.createRoom(room, options);
  for (int i = 0; i < 500 && !a.inRoom(); ++i) {
    pollA();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  b.joinRoom(room);
  for (int i = 0; i < 500 && !(b.inRoom() && a.room().players.size() == 2); ++i) {
    pollA();
    b.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return b.inRoom() && a.room().players.size() == 2;
}

// Raises `count` events one after another from `sender`, each waiting for its
// answer (polled on this thread), and returns the round trips.
std::vector<double> pingPong(net::RoomClient& sender, std::atomic<int>& answers, int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    int before = answers.load();
    auto t0 = Clock::now();
    sender.raiseEvent(static_cast<int>(N::SendCuePosition), proto::Vec3{0.1f * static_cast<float>(i % 10), -0.69f, -3});
    while (answers.load() == before && Clock::now() - t0 < std::chrono::seconds(2)) {
      sender.poll();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (answers.load() != before) out.push_back(ms(Clock::now() - t0));
  }
  return out;
}

void roundTrips(std::uint16_t port, int events) {
  std::printf("room event round trip (%d events each):\n", events);
  std::atomic<int> answers{0};
  net::RoomListener countAnswers;
  countAnswers.onEvent = [&](int, const proto::Content&, int) { ++answers; };

  // transport: a bare echo
  {
    auto a = bareClient(port, countAnswers);
    net::RoomClient* echoPtr = nullptr;
    net::RoomListener echoBack;
    echoBack.onEvent = [&](int code, const proto::Content& c, int) { echoPtr->raiseEvent(code, c); };
    auto echo = bareClient(port, echoBack);
    echoPtr = echo.get();
    if (!joinBoth(*a, [&] { a->poll(); }, *echo, "bench-transport")) throw std::runtime_error("no room");
    std::atomic<bool> stop{false};
    std::thread echoThread([&] {
      while (!stop) {
        echo->poll();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    });
    auto trips = pingPong(*a, answers, events);
    stop = true;
    echoThread.join();
    report("transport (bare clients)", trips, 0);
  }

  // the game's channel: the game answers from its handler
  auto root = std::filesystem::temp_directory_path() / ("pool-bench-channel-" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  {
    Game g(port, root);
    if (g.login() < 0) throw std::runtime_error("the game did not log in");
    BIRaiseEventManager::Instance()->RegisterEvent(N::SendCuePosition, [](N code, const proto::Content& c, int) {
      return RaiseRoomEvent(code, c);
    });
    auto a = bareClient(port, countAnswers);
    net::RoomClient* game = OnlineServices::Instance().room();
    if (!joinBoth(*game, [&] { g.engine->runFrame(); }, *a, "bench-channel")) throw std::runtime_error("no room");
    std::atomic<bool> stop{false};
    std::vector<double> trips;
    std::thread peer([&] { trips = pingPong(*a, answers, events); stop = true; });
    while (!stop) g.engine->runFrame();
    peer.join();
    report("through the game's channel, 60 fps", trips, 0);
  }
  std::filesystem::remove_all(root);
}

std::unique_ptr<net::ChatClient> chatClient(std::uint16_t port, const bench::Guest& g, net::ChatListener listener) {
  auto c = std::make_unique<net::ChatClient>(std::move(listener));
  c->connect("127.0.0.1", port, g.id, g.token);
  for (int i = 0; i < 500 && !c->connected(); ++i) {
    c->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!c->connected()) throw std::runtime_error("a chat client did not connect");
  return c;
}

// Polls both until the condition holds (at most 5 s); false on a time-out.
bool pollUntil(net::ChatClient& a, net::ChatClient& b, const std::function<bool()>& done) {
  auto until = Clock::now() + std::chrono::seconds(5);
  while (!done() && Clock::now() < until) {
    a.poll();
    b.poll();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return done();
}

void friendsThroughChat(std::uint16_t port, int messages) {
  std::printf("friends through the chat service (%d each):\n", messages);
  bench::Guest ann = bench::login(port, "bench-ann-" + std::to_string(bench::nowMicros()));
  bench::Guest bob = bench::login(port, "bench-bob-" + std::to_string(bench::nowMicros()));
  int lastStatus = -1, heard = 0;
  net::ChatListener watcher;
  watcher.onStatusUpdate = [&](const std::string&, int status) { lastStatus = status; };
  watcher.onPrivateMessage = [&](const std::string&, const std::string&) { ++heard; };
  net::ChatClient* bobPtr = nullptr;
  net::ChatListener echo;
  echo.onPrivateMessage = [&](const std::string& from, const std::string& m) {
    bobPtr->sendPrivateMessage(from, "INVITE_ACCEPT" + m.substr(m.find(';')));
  };
  auto a = chatClient(port, ann, watcher);
  auto b = chatClient(port, bob, echo);
  bobPtr = b.get();
  a->addFriends({bob.id});
  if (!pollUntil(*a, *b, [&] { return lastStatus == 0; })) throw std::runtime_error("no presence");
  std::vector<double> presence, trips;
  for (int i = 0; i < messages; ++i) {
    int want = i % 2 == 0 ? 2 : 0;
    auto t0 = Clock::now();
    b->setOnlineStatus(want);
    if (!pollUntil(*a, *b, [&] { return lastStatus == want; })) throw std::runtime_error("a presence was lost");
    presence.push_back(ms(Clock::now() - t0));
    // under the service's 200 messages a second per connection
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
  }
  for (int i = 0; i < messages; ++i) {
    int before = heard;
    auto t0 = Clock::now();
    a->sendPrivateMessage(bob.id, "INVITE_SEND;" + bob.id + ann.id + ";Ann;200;0");
    if (!pollUntil(*a, *b, [&] { return heard > before; })) throw std::runtime_error("an answer was lost");
    trips.push_back(ms(Clock::now() - t0));
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
  }
  report("a friend's presence reaching a watcher", presence, 0);
  report("an invitation sent and answered", trips, 0);
}

int intArg(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  rt::log::setQuiet(true);
  bench::Server server({});
  try {
    loginToMenu(server.port, intArg(argc, argv, "--logins", 20));
    roundTrips(server.port, intArg(argc, argv, "--events", 400));
    friendsThroughChat(server.port, intArg(argc, argv, "--messages", 400));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_online: %s\n", e.what());
    return 1;
  }
  return 0;
}
