#pragma once
// The real game scene on the real engine, headless: services, modules, the
// practice table. Tests drive it with scripted touches or direct calls.

#include "match/cue_controller.h"
#include "support/headless_game.h"

class GameFixture : public HeadlessGame {
 protected:
  void SetUp() override {
    startGame("pool-match-test-");
    if (HasFatalFailure()) return;
    prepareMatch();
    ASSERT_TRUE(engine->loadSceneNow("Game"));
    engine->runFrame();
    cue = GameManager::Instance().cueController;
    ASSERT_NE(cue, nullptr);
  }
  void TearDown() override { stopGame(); }
  std::uint64_t seed() const override { return 1; }
  virtual void prepareMatch() { prepareLocalMatch(false, 0); }

  CueController* cue = nullptr;
};
