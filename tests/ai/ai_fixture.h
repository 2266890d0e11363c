#pragma once
// The real game scene set up as an offline match against the computer on a
// chosen table, with helpers to lay out balls and point the cue.

#include <functional>
#include <vector>

#include "ai/ai_logic_manager.h"
#include "ai/computer_opponent.h"
#include "game_fixture.h"
#include "match/lock_z_position.h"
#include "match/dont_go_throught_things.h"
#include "runtime/physics/rigidbody.h"

class AIFixture : public GameFixture {
 protected:
  struct BallAt {
    int number;
    float x, y;
  };

  void prepareMatch() override { prepareLocalMatch(true, table()); }
  virtual int table() const { return 0; }
  void TearDown() override {
    ComputerOpponent::setPlaysBothSeats(false);
    GameFixture::TearDown();
  }

  GameManager& gm() { return GameManager::Instance(); }

  /// Puts the listed balls at rest where given; the others leave the table as if potted.
  void placeBalls(const std::vector<BallAt>& layout) {
    std::array<const BallAt*, 16> placed{};
    for (const auto& b : layout) placed[static_cast<std::size_t>(b.number)] = &b;
    for (int k = 0; k < 16; ++k) {
      rt::GameObject* ball = gm().balls[static_cast<std::size_t>(k)];
      ASSERT_NE(ball, nullptr);
      auto* lock = ball->getComponent<LockZPosition>();
      auto* body = ball->getComponent<rt::Rigidbody>();
      if (const BallAt* p = placed[static_cast<std::size_t>(k)]) {
        ball->setActive(true);
        if (lock) lock->resetForPlay();
        if (k > 0) DataGameManager::Instance().balls[static_cast<std::size_t>(k - 1)] = ball;
        if (body) body->setPosition({p->x, p->y, -0.24f});
        if (auto* guard = ball->getComponent<DontGoThroughtThings>()) guard->teleported();
      } else {
        if (lock) lock->ballActive = false;
        ball->setActive(false);
        if (k > 0) DataGameManager::Instance().balls[static_cast<std::size_t>(k - 1)] = nullptr;
      }
    }
    gm().setHasCueInHand(false);
    cue->showBallHand(false, false);
    rt::Vec3 white = gm().balls[0]->transform().position();
    if (cue->cue) {
      rt::Vec3 c = cue->cue->transform().position();
      cue->cue->transform().setPosition({white.x, white.y, c.z});
    }
    // one frame so the bodies' new places reach the casts
    engine->runFrame();
  }

  /// Points the cue so the shot goes along the given direction (degrees from +x), and runs the aiming cast.
  void aimDegrees(float degrees) {
    cue->cue->transform().setRotation(rt::Quat::euler(0, 0, degrees - 180));
    cue->drawTargetLines();
  }

  /// Runs frames until the condition holds; false after maxFrames.
  bool runUntil(const std::function<bool()>& done, int maxFrames = 60 * 60) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      engine->runFrame();
    }
    return done();
  }

  static std::vector<int> legalList() { return AILogicManager::Instance().BallInTable(); }
};
