#include "economy/currency.h"

#include <gtest/gtest.h>

#include "runtime/engine.h"
#include "runtime/render/text.h"
#include "runtime/tween/tween.h"

TEST(GoldEffect, TheLabelRisesFadesAndHides) {
  rt::EngineConfig config;
  config.clock = std::make_unique<rt::SimulatedClock>(0.1);
  rt::Engine engine(std::move(config));
  rt::Tweens::of(engine);
  auto& balance = engine.createObject("GoldText");
  auto& label = engine.createObject("Label");
  auto& text = label.addComponent<rt::Text>();

  GoldController::Instance().EffectGoldRunningUp(balance, text, NameCurrency::GOLD, 2000, GoldController::TimeUpdate);
  EXPECT_EQ(text.text, "+2000");
  EXPECT_EQ(text.color(), rt::Color(1, 1, 0, 1)) << "gold is yellow";
  EXPECT_EQ(label.parentObject(), &balance);
  EXPECT_FLOAT_EQ(label.transform().localPosition().y, -80);
  engine.runFrames(20);  // 2 s: half way up, a quarter... of the fade gone
  EXPECT_GT(label.transform().localPosition().y, -80);
  EXPECT_LT(label.transform().localPosition().y, 0);
  EXPECT_GT(text.color().a, 0.0f);
  engine.runFrames(21);  // past 4 s: at the balance text, hidden, still faintly visible
  EXPECT_NEAR(label.transform().localPosition().y, 0, 1e-4);
  EXPECT_FALSE(label.activeSelf());
  EXPECT_GT(text.color().a, 0.0f);

  // a second effect while the first fade still runs is fully visible again
  GoldController::Instance().EffectGoldRunningUp(balance, text, NameCurrency::GEM, -10, GoldController::TimeUpdate);
  EXPECT_EQ(text.text, "-10");
  EXPECT_EQ(text.color(), rt::Color(1, 1, 1, 1)) << "gems are white";
  EXPECT_TRUE(label.activeSelf());
}
