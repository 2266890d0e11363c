// The last shot's replay: the motion kept while a shot runs, played back
// over the table without touching the match; and the trace document a
// shot's motion is written as.

#include "match/shot_replay.h"

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "match/poted_balls_gui_controller.h"
#include "match/static_strings.h"
#include "runtime/render/text.h"
#include "match/shot_on_table.h"
#include "match/spawn_balls_script.h"
#include "runtime/game_object.h"
#include "runtime/physics/rigidbody.h"
#include "runtime/render/world_renderer.h"

namespace {

class Replay : public GameFixture {
 protected:
  ShotReplay& replay() {
    rt::GameObject* o = rt::GameObject::find("ShotReplay");
    EXPECT_NE(o, nullptr);
    return *o->getComponent<ShotReplay>();
  }
  bool runUntil(const std::function<bool()>& done, int frames = 60 * 60) {
    for (int i = 0; i < frames && !done(); ++i) engine->runFrame();
    return done();
  }
  // The break at full power, played to rest.
  void breakTheRack() {
    GameManager::Instance().setHasCueInHand(false);
    cue->showBallHand(false, false);
    cue->cue->transform().setRotation(rt::Quat::euler(0, 0, -180));
    cue->drawTargetLines();
    cue->steps = 50;
    cue->shouldShot = true;
    ASSERT_TRUE(runUntil([&] { return cue->ballsInMovement; }, 10));
    ASSERT_TRUE(runUntil([&] { return !cue->ballsInMovement; }));
    engine->runFrames(60);  // the potted balls drop out of sight
  }
  struct Still {
    TableState table;
    std::array<rt::Vec3, 16> velocity{};
    int turn = 0;
    bool stopTimer = false;
  };
  Still now() {
    Still s;
    s.table = tableOnTheGame();
    for (std::size_t k = 0; k < 16; ++k) {
      if (auto* body = GameManager::Instance().balls[k] ? GameManager::Instance().balls[k]->getComponent<rt::Rigidbody>() : nullptr) {
        s.velocity[k] = body->velocity();
      }
    }
    s.turn = GameManager::Instance().offlinePlayerTurn;
    s.stopTimer = GameManager::Instance().stopTimer;
    return s;
  }
  static void expectSame(const Still& a, const Still& b, const std::string& when) {
    ASSERT_EQ(a.table.balls.size(), b.table.balls.size()) << when;
    for (std::size_t i = 0; i < a.table.balls.size(); ++i) {
      EXPECT_EQ(a.table.balls[i].number, b.table.balls[i].number) << when;
      EXPECT_EQ(a.table.balls[i].position.x, b.table.balls[i].position.x) << when << " ball " << a.table.balls[i].number;
      EXPECT_EQ(a.table.balls[i].position.y, b.table.balls[i].position.y) << when << " ball " << a.table.balls[i].number;
    }
    for (const TableState::Ball& ball : a.table.balls) {
      std::size_t k = static_cast<std::size_t>(ball.number);
      EXPECT_EQ(a.velocity[k].magnitude(), b.velocity[k].magnitude()) << when << " ball " << k;
    }
    EXPECT_EQ(a.turn, b.turn) << when;
    EXPECT_EQ(a.stopTimer, b.stopTimer) << when;
  }
};

TEST_F(Replay, KeepsTheShotAndPlaysItBackWithoutTouchingTheMatch) {
  TableState before = tableOnTheGame();
  breakTheRack();
  if (HasFatalFailure()) return;
  const ShotMotion& motion = replay().lastShot();
  ASSERT_FALSE(motion.empty());
  EXPECT_GT(motion.duration(), 1.0);
  // it starts where the balls lay and ends where they came to rest
  const ShotMotion::Frame& first = motion.frames.front();
  for (const TableState::Ball& b : before.balls) {
    EXPECT_EQ(first.balls.position(static_cast<std::size_t>(b.number)).x, b.position.x) << b.number;
    EXPECT_TRUE(first.isOnTable(static_cast<std::size_t>(b.number)));
  }
  TableState after = tableOnTheGame();
  const ShotMotion::Frame& last = motion.frames.back();
  for (const TableState::Ball& b : after.balls) {
    EXPECT_NEAR(last.balls.position(static_cast<std::size_t>(b.number)).x, b.position.x, 1e-5) << b.number;
    EXPECT_TRUE(last.isOnTable(static_cast<std::size_t>(b.number)));
  }
  rt::GameObject* controls = rt::GameObject::find("Canvas/Replay");
  ASSERT_NE(controls, nullptr);
  EXPECT_TRUE(controls->activeSelf()) << "the replay controls show once the balls rest";

  // a quarter-speed replay: the match stays as it is the whole time
  SpawnBallsScript& table = *cue->_SpawnBallsScript;
  Still still = now();
  engine->runFrames(30);  // the next turn has its cue and aim back
  bool cueBefore = cue->cuePictureShown();
  ASSERT_TRUE(cueBefore) << "the next turn shows its cue";
  replay().PlayQuarterSpeed();
  ASSERT_TRUE(replay().playing());
  EXPECT_FALSE(cue->cuePictureShown()) << "the cue does not stand over the replay's balls";
  EXPECT_FALSE(table.renderers[0]->enabled()) << "the table's cue ball is hidden behind the replay's";
  rt::GameObject* drawnCue = rt::GameObject::find("ReplayBall0");
  ASSERT_NE(drawnCue, nullptr);
  rt::Vec3 startedAt = drawnCue->transform().position();
  int frames = 0;
  double halfway = motion.duration() / 2;
  bool movedAtHalf = false;
  while (replay().playing() && frames < 60 * 60) {
    engine->runFrame();
    ++frames;
    if (!movedAtHalf && replay().replayTime() > halfway) {
      movedAtHalf = (drawnCue->transform().position() - startedAt).magnitude() > 0.1f;
      expectSame(still, now(), "during the replay");
    }
  }
  EXPECT_TRUE(movedAtHalf) << "the replay's cue ball travels";
  // a quarter of real speed: four times the shot's frames
  EXPECT_NEAR(frames / 60.0, 4 * motion.duration(), 0.2);
  expectSame(still, now(), "after the replay");
  EXPECT_TRUE(table.renderers[0]->enabled()) << "the table's balls show again";
  EXPECT_EQ(cue->cuePictureShown(), cueBefore) << "the cue is back as it was";
  EXPECT_FALSE(drawnCue->activeSelf());
}

TEST(ShotTrace, ReadsBackWhatItWrites) {
  ShotMotion m;
  for (int i = 0; i < 3; ++i) {
    ShotMotion::Frame f;
    f.time = i / 60.0;
    f.balls.set(0, {1.0f + i, -0.5f, -0.24f}, {60, 0, 0}, {0, 3, 0});
    f.balls.set(9, {2.5f, 1.25f, -0.24f}, {}, {});
    f.rotations[0] = rt::Quat::euler(0, 0, 10.0f * i);
    f.onTable = static_cast<std::uint16_t>((1u << 0) | (i < 2 ? 1u << 9 : 0u));
    m.frames.push_back(f);
  }
  ShotMotionRead back = shotMotionFromJson(shotMotionJson(m, 0.19f));
  ASSERT_TRUE(back.motion.has_value()) << back.error;
  ASSERT_EQ(back.motion->frames.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const ShotMotion::Frame &a = m.frames[i], &b = back.motion->frames[i];
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.onTable, b.onTable);
    for (std::size_t v = 0; v < BallSnapshot::kVectors; ++v) {
      EXPECT_EQ(a.balls.vectors[v].x, b.balls.vectors[v].x);
      EXPECT_EQ(a.balls.vectors[v].y, b.balls.vectors[v].y);
    }
    EXPECT_EQ(a.rotations[0].z, b.rotations[0].z);
  }
  // between frames a ball follows its path; one that left the cloth stays where it was
  ShotMotion::Pose mid = m.at(0.5 / 60.0);
  EXPECT_GT(mid.position[0].x, 1.0f);
  EXPECT_LT(mid.position[0].x, 2.0f);

  struct Bad {
    const char* document;
    const char* names;
  };
  for (Bad bad : {Bad{R"({"format": "x"})", "format"}, Bad{R"({"format": "pool-shot-trace", "version": 2, "frames": []})", "version"},
                  Bad{R"({"format": "pool-shot-trace", "version": 1, "frames": [{"t": 0, "onTable": [16], "balls": []}]})", "onTable"},
                  Bad{R"({"format": "pool-shot-trace", "version": 1, "frames": [{"t": 0, "onTable": [], "balls": [[1]]}]})", "balls"}}) {
    ShotMotionRead r = shotMotionFromJson(rt::Json::parse(bad.document));
    EXPECT_FALSE(r.motion.has_value()) << bad.document;
    EXPECT_NE(r.error.find(bad.names), std::string::npos) << r.error;
  }
}

}  // namespace

namespace {

using Groups = GameFixture;

// The groups taken are said in words: in the bubble, and beside each player's row.
TEST_F(Groups, AreAnnouncedAndNamedInThePanels) {
  GameManager& gm = GameManager::Instance();
  ASSERT_NE(cue->potedBallsGUI, nullptr);
  gm.playersHaveTypes = true;
  gm.offlinePlayer1OwnSolid = false;
  cue->potedBallsGUI->showPotedBalls(false);
  engine->runFrames(10);
  auto text = [](const char* path) {
    rt::GameObject* o = rt::GameObject::find(path);
    auto* t = o ? o->getComponent<rt::Text>() : nullptr;
    return t ? t->text : std::string("(none)");
  };
  EXPECT_EQ(text("Canvas/Player1/Group1"), "STRIPES 9-15");
  EXPECT_EQ(text("Canvas/Player2/Group2"), "SOLIDS 1-7");
  ASSERT_NE(cue->gameControllerScript, nullptr);
  std::string said;
  for (int i = 0; i < 60 * 8 && said.find("STRIPES") == std::string::npos; ++i) {
    engine->runFrame();
    said = cue->gameControllerScript->bubbleText();
  }
  EXPECT_NE(said.find(StaticStrings::offlineModePlayer1Name + ": STRIPES 9-15"), std::string::npos) << said;
  EXPECT_NE(said.find("SOLIDS 1-7"), std::string::npos) << said;
}

}  // namespace
