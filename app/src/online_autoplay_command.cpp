#include "online_autoplay_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>

#include "ai/computer_opponent.h"
#include "autoplay_command.h"
#include "economy/data_manager.h"
#include "match/cue_controller.h"
#include "match/game_manager.h"
#include "match/lock_z_position.h"
#include "match/shot_log.h"
#include "match/static_strings.h"
#include "online/control_avatars.h"
#include "online/connection_lost_controller.h"
#include "online/event_trace.h"
#include "online/online_services.h"
#include "online/playfab_manager.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "ui/selected_table_button.h"
#include "ui/winner_controller_script.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kMenu = "Menu";
constexpr const char* kGame = "Game";
constexpr const char* kWinner = "Winner";
constexpr double kLoginSeconds = 30;
constexpr double kSeatSeconds = 90;
// a whole match, from the break to the winner scene, in game seconds
constexpr double kMatchSeconds = 1800;

double round3(double v) { return std::round(v * 1000) / 1000; }

Json ballsInPlay() {
  Json out = Json::array();
  const auto& balls = GameManager::Instance().balls;
  for (std::size_t i = 0; i < balls.size(); ++i) {
    rt::GameObject* b = balls[i];
    auto* lock = b ? b->getComponent<LockZPosition>() : nullptr;
    if (!b || !lock || !lock->ballActive || !b->activeSelf()) continue;
    rt::Vec3 p = b->transform().position();
    out.push_back(Json::array({static_cast<int>(i), round3(p.x), round3(p.y)}));
  }
  return out;
}

PlayFabManager* session() { return GameManager::Instance().playfabManager; }

// What a table that waits too long waits for, for the log.
void logTableState(const CueController* cue) {
  GameManager& gm = GameManager::Instance();
  if (!cue) {
    rt::log::warn("online autoplay: no table");
    return;
  }
  rt::log::warn(
      "online autoplay: the table waits: server {} active {} moving {} sent {} shouldShot {} aiTurn {} handBall {} "
      "opponentTable {} opponentActive {} watching {} judgePending {} toAI {} called {} callTurn {} won {} lost {} "
      "stopTimer {} snapshots {}",
      cue->isServer, cue->gameObject().activeSelf(), cue->ballsInMovement, cue->dataSent, cue->shouldShot, cue->isAITurn,
      cue->movingWhiteBall, cue->waitingForOpponentTable, gm.opponentActive, cue->watchingShot, cue->judgePending,
      gm.ToTurnAI(), gm.calledPocket, gm.IsTurnCallPocket(), gm.rawWon(), gm.rawLost(), gm.stopTimer,
      cue->multiplayerDataArray.size());
}

// In the menu, logged in, and the room service connected (over a slow link
// it follows the login by a round trip or two; a search before it plays the
// computer).
bool signedIn(rt::Engine& engine) {
  PlayFabManager* s = session();
  net::RoomClient* room = OnlineServices::Instance().room();
  return engine.activeSceneName() == kMenu && s && s->LoadSceneMenuComplete && s->LoggedIn() && room &&
         room->connected();
}

// The quick match: the table's button, as a player presses it.
std::string startAtTableButton(rt::Engine& engine, int table, std::int32_t& stake) {
  SelectedTabluButtonClicked* button = nullptr;
  for (const auto& o : engine.objects()) {
    auto* b = o->destroyed() ? nullptr : o->getComponent<SelectedTabluButtonClicked>();
    if (b && b->tableNumber == table) button = b;
  }
  if (!button) return "the menu has no table " + std::to_string(table);
  std::uint64_t gold = DataManager::Instance().GoldHave();
  if (!button->affordable(gold))
    return "the player's gold (" + std::to_string(gold) + ") is below the table's stake";
  stake = button->fee;
  button->startGame();
  return {};
}

}  // namespace

bool runOnlineFramesUntil(rt::Engine& engine, double seconds, const std::function<bool()>& done) {
  double until = engine.time().time + seconds;
  while (!done()) {
    if (engine.time().time > until || engine.quitRequested()) return false;
    engine.runFrame();
  }
  return true;
}

// ---------------------------------------------------------------- the record

OnlineShotRecorder::OnlineShotRecorder(int match, std::string me, std::string opponent)
    : match_(match), me_(std::move(me)), opponent_(std::move(opponent)) {
  ShotLog::setRecorder([this](const ShotEvent& e) {
    if (e.kind == ShotEvent::Kind::Pot && myShot_) myPots_.push_back(e.ball);
  });
}

OnlineShotRecorder::~OnlineShotRecorder() {
  ShotLog::setRecorder({});
  if (hooked_) {
    hooked_->onStruck = {};
    hooked_->onShotJudged = {};
    hooked_->onFoulReceived = {};
    hooked_->onTurnReceived = {};
    hooked_->onResultReceived = {};
    hooked_->onOwnTimeOut = {};
  }
}

std::string OnlineShotRecorder::nextShooter() const { return hooked_ && hooked_->isServer ? me_ : opponent_; }

Json OnlineShotRecorder::line(const std::string& shooter, std::vector<int> potted, const std::string& foul, bool decided,
                              bool localWon, int called) {
  GameManager& gm = GameManager::Instance();
  std::sort(potted.begin(), potted.end());
  potted.erase(std::unique(potted.begin(), potted.end()), potted.end());
  Json shot;
  shot["match"] = match_;
  shot["shot"] = ++shots_;
  shot["shooter"] = shooter;
  shot["potted"] = potted;
  shot["called"] = called > 0 ? Json(called) : Json(nullptr);
  // a deciding shot names its winner; its foul, if any, is in the result
  if (!foul.empty() && !decided) {
    ++fouls_;
    shot["foul"] = foul;
  } else {
    shot["foul"] = nullptr;
  }
  shot["next"] = decided ? Json(nullptr) : Json(nextShooter());
  if (gm.playersHaveTypes) {
    // in the order of the ids, so both devices print the same line
    std::pair<std::string, const char*> mine{me_, gm.ownSolids() ? "solids" : "stripes"};
    std::pair<std::string, const char*> theirs{opponent_, gm.ownSolids() ? "stripes" : "solids"};
    if (theirs.first < mine.first) std::swap(mine, theirs);
    shot["groups"] = {{mine.first, mine.second}, {theirs.first, theirs.second}};
  } else {
    shot["groups"] = nullptr;
  }
  if (decided) {
    winner_ = localWon ? me_ : opponent_;
    shot["winner"] = *winner_;
  }
  shot["balls"] = ballsInPlay();
  return shot;
}

Json OnlineShotRecorder::timeOutLine(const std::string& shooter, bool nextHasBallInHand) {
  ++timeouts_;
  Json shot = line(shooter, {}, StaticStrings::runOutOfTime, false, false, 0);
  shot["ballInHand"] = nextHasBallInHand;
  return shot;
}

void OnlineShotRecorder::hook(CueController* cue) {
  if (!cue || cue == hooked_) return;
  hooked_ = cue;
  cue->onStruck = [this] {
    myShot_ = true;
    myPots_.clear();
    GameManager& gm = GameManager::Instance();
    myCalled_ = gm.IsTurnCallPocket() ? gm.calledPocketID : 0;
  };
  cue->onShotJudged = [this] {
    if (!myShot_) return;
    myShot_ = false;
    GameManager& gm = GameManager::Instance();
    bool decided = gm.rawWon() || gm.rawLost();
    ready_.push_back(line(me_, myPots_, gm.wasFault() ? gm.faultMessage : std::string(), decided, gm.rawWon(), myCalled_));
  };
  // the foul sent for the shooter's time-out gives the ball in hand to the
  // side that was given the turn
  cue->onOwnTimeOut = [this] { ready_.push_back(timeOutLine(me_, true)); };
  cue->onFoulReceived = [this](const std::string& message) {
    if (message == StaticStrings::runOutOfTime && !theirShot_) {
      ready_.push_back(timeOutLine(opponent_, GameManager::Instance().hasCueInHand()));
      return;
    }
    theirFoul_ = message;
  };
  cue->onTurnReceived = [this] {
    if (!theirShot_) return;
    theirShot_ = false;
    ready_.push_back(line(opponent_, hooked_->watchedPots, theirFoul_, false, false, theirCalled_));
    theirFoul_.clear();
  };
  cue->onResultReceived = [this](bool localWon) {
    if (theirShot_) {
      theirShot_ = false;
      ready_.push_back(line(opponent_, hooked_->watchedPots, {}, true, localWon, theirCalled_));
    } else if (!winner_) {
      // the opponent left: no shot decided it
      winner_ = localWon ? me_ : opponent_;
    }
  };
}

std::vector<Json> OnlineShotRecorder::afterFrame(CueController* cue) {
  hook(cue);
  if (cue && cue->watchingShot) {
    theirShot_ = true;
    theirCalled_ = cue->opponentCalledPocket;
  }
  return std::exchange(ready_, {});
}

// ---------------------------------------------------------------- the command

int runOnlineAutoplayCommand(rt::Engine& engine, int table, int matches, int timeOutTurn, std::ostream& out,
                             const OnlineSeatStart& startSeat) {
  GameManager& gm = GameManager::Instance();
  event_trace::openFromEnvironment();
  auto fail = [&](int match, const std::string& why) {
    rt::log::error("online autoplay: {}", why);
    out << Json{{"match", match}, {"stopped", why}}.dump() << std::endl;
    return 3;
  };
  bool in = runOnlineFramesUntil(engine, kLoginSeconds, [&] { return signedIn(engine); });
  if (!in) return fail(0, "no login to the server within " + std::to_string(static_cast<int>(kLoginSeconds)) + " s");
  std::string me = session()->PlayFabId;
  ComputerOpponent::setPlaysOnlineSeat(true);
  ComputerOpponent::setLetsClockRunOutOnTurn(timeOutTurn);
  int code = 0;
  for (int m = 1; m <= matches && code == 0; ++m) {
    auto wallStart = std::chrono::steady_clock::now();
    if (!runOnlineFramesUntil(engine, kLoginSeconds, [&] { return engine.activeSceneName() == kMenu && gm.controlAvatars; })) {
      code = fail(m, "the menu did not come back");
      break;
    }
    std::uint64_t goldBefore = DataManager::Instance().GoldHave();
    std::int32_t stake = 0;
    if (std::string why = startSeat ? startSeat(engine, m, stake) : startAtTableButton(engine, table, stake);
        !why.empty()) {
      code = fail(m, why);
      break;
    }
    if (!runOnlineFramesUntil(engine, kSeatSeconds, [&] { return engine.activeSceneName() == kGame && gm.cueController; })) {
      code = fail(m, "no seat at a table within " + std::to_string(static_cast<int>(kSeatSeconds)) + " s");
      break;
    }
    bool computer = gm.offlineMode;
    std::string opponent = computer ? "computer:" + gm.nameOpponent() : session()->opponentId();
    double simStart = engine.time().time;
    Json summary;
    summary["match"] = m;
    summary["table"] = gm.tableNumber;  // a challenge's table is the inviter's
    summary["online"] = !computer;
    summary["me"] = me;
    summary["opponent"] = opponent;
    summary["opponentName"] = gm.nameOpponent();
    summary["stake"] = stake;
    summary["goldBefore"] = goldBefore;

    std::optional<std::string> winner;
    int shots = 0, fouls = 0;
    std::string stopped;
    bool connectionLost = false;
    if (computer) {
      // a bot seat: the computer plays both seats of the offline match
      ComputerOpponent::setPlaysBothSeats(true);
      ShotRecorder record(m);
      while (true) {
        engine.runFrame();
        if (auto shot = record.afterFrame(gm.cueController)) {
          (*shot)["shooter"] = (*shot)["seat"] == 1 ? me : opponent;
          out << shot->dump() << '\n';
          if (shot->contains("winner")) {
            winner = (*shot)["winner"] == 1 ? me : opponent;
            break;
          }
        }
        if (!gm.cueController || engine.activeSceneName() != kGame) break;
        if (engine.time().time - simStart > kMatchSeconds) {
          stopped = "the match went on past its time";
          break;
        }
      }
      shots = record.shots();
      fouls = record.fouls();
      ComputerOpponent::setPlaysBothSeats(false);
    } else {
      OnlineShotRecorder record(m, me, opponent);
      record.afterFrame(gm.cueController);
      double lastNews = engine.time().time;
      while (true) {
        engine.runFrame();
        for (const Json& shot : record.afterFrame(gm.cueController)) {
          out << shot.dump() << std::endl;
          lastNews = engine.time().time;
        }
        if (engine.time().time - lastNews > 20) {
          logTableState(gm.cueController);
          lastNews = engine.time().time;
        }
        if (record.winner()) break;
        if (!gm.cueController || engine.activeSceneName() != kGame) {
          stopped = "the table went away (" + engine.activeSceneName() + ") before the match had a winner";
          break;
        }
        if (engine.time().time - simStart > kMatchSeconds) {
          stopped = "the match went on past its time";
          break;
        }
      }
      shots = record.shots();
      fouls = record.fouls();
      winner = record.winner();
      summary["timeouts"] = record.timeouts();
      summary["playerLeft"] = gm.playerDisconnected;
      // a lost connection takes the game back to its login scene
      connectionLost = !winner && runOnlineFramesUntil(engine, 1, [&] { return engine.activeSceneName() == PlayFabManager::kLoginScene; });
    }
    out.flush();
    // the banner moves on to the winner scene, which pays the winner
    if (stopped.empty() && !runOnlineFramesUntil(engine, 30, [&] { return engine.activeSceneName() == kWinner; })) {
      stopped = "no winner scene after the result";
    }
    summary["winner"] = winner ? Json(*winner) : Json(nullptr);
    summary["shots"] = shots;
    summary["fouls"] = fouls;
    summary["simulatedSeconds"] = round3(engine.time().time - simStart);
    if (stopped.empty()) {
      engine.runFrames(120);  // the prize counted into the winner's gold
      summary["goldAfter"] = DataManager::Instance().GoldHave();
      if (auto* winnerScene = engine.findObjectOfType<WinnerControllerScript>()) winnerScene->loadMenuScene();
    } else {
      summary["stopped"] = stopped;
      code = 3;
    }
    if (connectionLost) {
      // the game's own way back: the login scene says the connection was
      // lost and logs in again; the gold is then what the server holds
      summary["connectionLost"] = true;
      bool dialog = false;
      bool back = runOnlineFramesUntil(engine, kLoginSeconds, [&] {
        ConnectionLostController* lost = gm.ConnectionLost();
        dialog = dialog || (lost && lost->canvas && lost->canvas->activeSelf());
        return signedIn(engine);
      });
      summary["connectionLostDialog"] = dialog;
      summary["loggedInAgain"] = back;
      if (back) summary["goldAfterLogin"] = DataManager::Instance().GoldHave();
    }
    summary["wallSeconds"] = round3(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    out << summary.dump() << std::endl;
  }
  ComputerOpponent::setPlaysOnlineSeat(false);
  ComputerOpponent::setLetsClockRunOutOnTurn(0);
  // the last records reach the server before the process ends
  runOnlineFramesUntil(engine, 2, [] { return false; });
  return code;
}
