// The game's mix as the window would send it out, rendered from what the
// headless game played: the opening break, and a whole match of the
// computer against itself.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/computer_opponent.h"
#include "autoplay_command.h"
#include "runtime/audio/audio.h"
#include "runtime/audio/mix_render.h"
#include "support/headless_game.h"

namespace {

float decibels(float gain) { return 20 * std::log10(gain); }

class GameMixTest : public HeadlessGame {
 protected:
  void SetUp() override {
    startGame("pool-mix-test-");
    if (HasFatalFailure()) return;
    audio = engine->module<rt::Audio>();
    ASSERT_NE(audio, nullptr);
    audio->keepAllPlayed(true);
  }
  void TearDown() override {
    ComputerOpponent::setPlaysBothSeats(false);
    stopGame();
  }
  std::uint64_t seed() const override { return 1; }

  rt::MixReport render(double from = 0, double to = -1) {
    rt::MixRenderOptions options;
    options.from = from;
    options.to = to;
    return rt::OfflineMix(engine->assetRoot(), audio->mixSettings()).render(audio->played(), options);
  }
  float ceiling() const { return audio->mixSettings().limiter.ceiling; }

  rt::Audio* audio = nullptr;
};

TEST_F(GameMixTest, TheFullPowerBreakNeverClipsAndStaysLively) {
  prepareLocalMatch(false, 0);
  ASSERT_TRUE(engine->loadSceneNow("Game"));
  engine->runFrame();
  ASSERT_TRUE(strikeOpeningBreak());
  engine->runFrames(240);
  rt::MixReport r = render(0, 4);
  SCOPED_TRACE(rt::mixReportJson(r));
  ASSERT_TRUE(r.errors.empty());
  EXPECT_GT(audio->playCount("sounds/ball_clack.wav"), 30u) << "the rack broke with a flurry of clacks";
  EXPECT_GT(r.busPeak, ceiling()) << "summed, the break goes past full scale: what the limiter is for";
  EXPECT_EQ(r.clippedSamples, 0u);
  // it takes the crack down a few decibels and lets go at once, so the
  // balls running on after it are heard at their own level
  EXPECT_GT(decibels(r.lowestGain), -6.0f);
  EXPECT_LT(r.limitedSeconds, 0.5);
}

TEST_F(GameMixTest, AWholeComputerMatchNeverClipsAndRegularPlayLeavesTheLimiterAlone) {
  AutoplayMatch m = playAutoplayMatch(*engine, 1, 0, 3, {});
  ASSERT_TRUE(m.stopped.empty()) << m.stopped;
  ASSERT_NE(m.winner, 0);
  rt::MixReport r = render();
  SCOPED_TRACE(rt::mixReportJson(r));
  ASSERT_TRUE(r.errors.empty());
  EXPECT_GT(r.sounds, 200u);
  EXPECT_GT(r.to - r.from, m.simulatedSeconds);
  EXPECT_EQ(r.clippedSamples, 0u);

  // after the break, shots are mixed with headroom: the limiter acts only
  // now and then, lightly, on a chance pile-up of contacts
  double breakAt = -1;
  for (const rt::PlayedSound& p : audio->played()) {
    if (p.clip == "sounds/cue_strike.wav") {
      breakAt = p.mixStart;
      break;
    }
  }
  ASSERT_GE(breakAt, 0);
  double regularSeconds = 0;
  float regularLowest = 1;
  for (const rt::LimitedStretch& l : r.limited) {
    if (l.at < breakAt + 2) continue;
    regularSeconds += l.seconds;
    regularLowest = std::min(regularLowest, l.lowestGain);
  }
  EXPECT_LT(regularSeconds, 0.01 * m.simulatedSeconds);
  // a chance pile-up may take a stretch to about 3 dB (this seed's match has
  // one at 3.004 dB since the contacts of a step are solved in a fixed order)
  EXPECT_GT(decibels(regularLowest), -3.5f);
}

}  // namespace
