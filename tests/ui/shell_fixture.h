#pragma once
// The real game on the real engine, headless, starting in a scene of the
// interface: services, modules, a fresh profile on a scratch data folder.
// Tests press the real buttons with scripted touches.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "economy/ads_controller.h"
#include "economy/local_ads.h"
#include "match/cue_controller.h"
#include "match/dont_go_throught_things.h"
#include "match/game_controller_script.h"
#include "match/lock_z_position.h"
#include "runtime/audio/audio.h"
#include "runtime/input/scripted_input.h"
#include "runtime/physics/rigidbody.h"
#include "runtime/ui/rect_transform.h"
#include "support/headless_game.h"

class ShellFixture : public HeadlessGame {
 protected:
  void SetUp() override {
    startGame("pool-ui-test-");
    if (HasFatalFailure()) return;
    script = std::make_unique<rt::ScriptedInput>(*engine);
    beforeScene();
    ASSERT_TRUE(engine->loadSceneNow(startScene()));
    engine->runFrames(2);
  }
  void TearDown() override {
    script.reset();
    stopGame();
  }
  std::uint64_t seed() const override { return 7; }
  virtual const char* startScene() const { return "Menu"; }
  /// Runs before the first scene loads (set up the match record, the profile).
  virtual void beforeScene() {}

  GameManager& gm() { return GameManager::Instance(); }
  DataManager& profile() { return DataManager::Instance(); }

  /// The object at the path of names from a root, hidden ones included.
  rt::GameObject& object(const std::string& path) {
    rt::GameObject* found = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t end = path.find('/', start);
      std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
      rt::GameObject* next = nullptr;
      if (!found) {
        for (const auto& o : engine->objects()) {
          if (!o->parentObject() && !o->destroyed() && o->name() == name) next = o.get();
        }
      } else {
        for (rt::Transform* c : found->transform().children()) {
          if (c->gameObject().name() == name && !c->gameObject().destroyed()) next = &c->gameObject();
        }
      }
      if (!next) throw std::runtime_error("no object " + path);
      found = next;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return *found;
  }
  template <class T>
  T& component(const std::string& path) {
    T* c = object(path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }

  /// Taps the middle of the object's rectangle (a press, then a release).
  void tap(const std::string& path) {
    rt::Vec2 c = component<rt::RectTransform>(path).screenRect().center();
    script->tap(c.x, c.y);
    script->run(1);
  }
  void back() {
    script->back();
    script->run();
  }
  /// Runs frames until the scene is active (at most `seconds` of game time).
  bool runUntilScene(const std::string& scene, float seconds = 20) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && engine->activeSceneName() != scene; ++i) {
      engine->runFrame();
      seen.push_back(engine->activeSceneName());
    }
    engine->runFrames(2);
    return engine->activeSceneName() == scene;
  }
  // ---- the game's own videos ----
  LocalAds* ads() {
    AdsController* c = AdsController::Instance();
    return c ? c->gameObject().getComponent<LocalAds>() : nullptr;
  }
  AdVideoPanel* videoPanel() { return ads() ? ads()->madePanel() : nullptr; }
  bool videoPlaying() { return videoPanel() && videoPanel()->playing(); }
  /// Runs the video on the screen until it ended or stopped (its CLOSE
  /// shows), then presses CLOSE as a player would.
  void watchVideoToItsEnd() {
    AdVideoPanel* panel = videoPanel();
    ASSERT_TRUE(panel && panel->playing()) << "no video is playing";
    for (int i = 0; i < 60 * 30 && !panel->_doneButton->activeSelf(); ++i) engine->runFrame();
    ASSERT_TRUE(panel->_doneButton->activeSelf()) << "the video never ended";
    tapObject(*panel->_doneButton);
    engine->runFrames(30);
  }
  /// Closes the video now with its X (a rewarded one is then not watched).
  void closeVideo() {
    AdVideoPanel* panel = videoPanel();
    ASSERT_TRUE(panel && panel->playing()) << "no video is playing";
    engine->runFrames(30);  // the panel has grown in
    tapObject(*panel->_closeButton);
    engine->runFrames(30);
    ASSERT_FALSE(panel->playing()) << "the X did not close the video";
  }
  void tapObject(rt::GameObject& o) {
    rt::Vec2 c = o.getComponent<rt::RectTransform>()->screenRect().center();
    script->tap(c.x, c.y);
    script->run(1);
  }

  /// Interface clicks heard so far.
  int clicks() const {
    int n = 0;
    for (const auto& s : engine->module<rt::Audio>()->played()) n += s.clip == "sounds/click.wav";
    return n;
  }

  // ---- a near-finished table in the game scene ----
  rt::GameObject& ball(int k) { return *gm().balls[static_cast<std::size_t>(k)]; }
  /// Only the cue ball and the eight are on the table; player 1 has cleared
  /// the solids and lines the eight up for the top side pocket.
  void eightLeftForPlayerOne() {
    for (int k = 0; k < 16; ++k) {
      rt::GameObject& o = ball(k);
      auto* lock = o.getComponent<LockZPosition>();
      auto* body = o.getComponent<rt::Rigidbody>();
      body->setVelocity({});
      body->setAngularVelocity({});
      if (k == 0 || k == 8) {
        body->setPosition(k == 0 ? rt::Vec3{0.019f, -2.5f, -0.24f} : rt::Vec3{0.019f, -1.0f, -0.24f});
        if (auto* guard = o.getComponent<DontGoThroughtThings>()) guard->teleported();
      } else {
        body->setPosition({7.0f + 0.5f * static_cast<float>(k % 4), -3.0f + 0.5f * static_cast<float>(k / 4), -0.24f});
        lock->ballActive = false;
        lock->poted = true;
        o.setActive(false);
        DataGameManager::Instance().balls[static_cast<std::size_t>(k - 1)] = nullptr;
      }
    }
    gm().ballsStriked = true;
    gm().setIsFirstCueDone(true);
    gm().IsFirstCue = true;
    gm().playersHaveTypes = true;
    gm().offlinePlayer1OwnSolid = true;
    gm().offlinePlayerTurn = 1;
    gm().setOwnSolids(true);
    gm().solidPoted = 7;
    gm().stripedPoted = 7;
    gm().gameControllerScript->resetTimers(1, false);
    gm().setHasCueInHand(false);
    engine->runFrame();
  }
  /// Player 1 strikes straight up the table through the real cue.
  void strikeUp(int power = 25) {
    CueController* cue = gm().cueController;
    rt::Vec3 white = ball(0).transform().position();
    rt::Vec3 c = cue->cue->transform().position();
    cue->cue->transform().setPosition({white.x, white.y, c.z});
    cue->cue->transform().setRotation(rt::Quat::euler(0, 0, 90 - 180));
    cue->drawTargetLines();
    cue->steps = power;
    cue->showBallHand(false, false);
    gm().stopTimer = false;
    cue->shouldShot = true;
  }

  std::unique_ptr<rt::ScriptedInput> script;
  std::vector<std::string> seen;
};
