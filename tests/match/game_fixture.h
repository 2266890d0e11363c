#pragma once
// The real game scene on the real engine, headless: services, modules, the
// practice table. Tests drive it with scripted touches or direct calls.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine_setup.h"
#include "game_services.h"
#include "match/cue_controller.h"
#include "match/data_game_manager.h"
#include "match/game_manager.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/stored_settings.h"
#include "ui/delay_time_manager.h"

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir_ = std::filesystem::temp_directory_path() /
               ("pool-match-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir_);
    rt::setDataDirectory(dataDir_);
    rt::log::setQuiet(true);
    GameManager::ResetInstance();
    DataGameManager::ResetInstance();
    DelayTimeManager::Clear();
    rt::Random::seed(seed());
    ASSERT_TRUE(startGameServices(POOL_BUILD_ASSETS));
    rt::EngineConfig config;
    config.assetRoot = POOL_BUILD_ASSETS;
    engine = std::make_unique<rt::Engine>(std::move(config));
    std::string why;
    ASSERT_TRUE(setUpGameModules(*engine, false, why)) << why;
    prepareMatch();
    ASSERT_TRUE(engine->loadSceneNow("Game"));
    engine->runFrame();
    cue = GameManager::Instance().cueController;
    ASSERT_NE(cue, nullptr);
  }
  void TearDown() override {
    engine.reset();
    rt::resetStoredSettings();
    rt::log::setQuiet(false);
    std::filesystem::remove_all(dataDir_);
  }
  virtual std::uint64_t seed() const { return 1; }
  virtual void prepareMatch() { prepareLocalMatch(false, 0); }

  std::unique_ptr<rt::Engine> engine;
  CueController* cue = nullptr;

 private:
  std::filesystem::path dataDir_;
};
