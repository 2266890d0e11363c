#include "runtime/behaviour.h"

#include <gtest/gtest.h>

#include "runtime/engine.h"

namespace {

class Caller : public rt::Behaviour {
 public:
  int lines = 0, pings = 0;
  void showLines() { ++lines; }
  void ping() { ++pings; }
  void selfCancel() { cancelInvoke(&Caller::ping); }
};

rt::EngineConfig tenthFrames() {
  rt::EngineConfig c;
  c.clock = std::make_unique<rt::SimulatedClock>(0.1);
  c.fixedDeltaTime = 0.1f;
  return c;
}

TEST(DelayedCalls, RunAfterTheirDelayAndRepeat) {
  rt::Engine engine(tenthFrames());
  auto& c = engine.createObject("C").addComponent<Caller>();
  c.invoke(&Caller::showLines, 0.25f);
  c.invokeRepeating(&Caller::ping, 0.1f, 0.2f);
  EXPECT_TRUE(c.isInvoking(&Caller::showLines));
  EXPECT_TRUE(c.isInvoking());
  engine.runFrames(2);  // t = 0.2
  EXPECT_EQ(c.lines, 0);
  EXPECT_EQ(c.pings, 1);
  engine.runFrame();  // t = 0.3
  EXPECT_EQ(c.lines, 1);
  EXPECT_FALSE(c.isInvoking(&Caller::showLines));
  engine.runFrames(7);  // t = 1.0: pings at 0.1, 0.3, 0.5, 0.7, 0.9
  EXPECT_EQ(c.pings, 5);
}

TEST(DelayedCalls, CancelOneOrAllAndFromInsideACall) {
  rt::Engine engine(tenthFrames());
  auto& c = engine.createObject("C").addComponent<Caller>();
  c.invoke(&Caller::showLines, 0.1f);
  c.invoke(&Caller::ping, 0.1f);
  c.cancelInvoke(&Caller::ping);
  EXPECT_FALSE(c.isInvoking(&Caller::ping));
  EXPECT_TRUE(c.isInvoking(&Caller::showLines));
  engine.runFrames(2);
  EXPECT_EQ(c.lines, 1);
  EXPECT_EQ(c.pings, 0);

  c.invokeRepeating(&Caller::ping, 0.1f, 0.1f);
  c.invoke(&Caller::selfCancel, 0.28f);
  engine.runFrames(10);
  EXPECT_EQ(c.pings, 3) << "pings at +0.1, +0.2, +0.3; cancelled from inside a call in the +0.3 frame";

  c.invoke(&Caller::showLines, 0.1f);
  c.invoke(&Caller::ping, 0.1f);
  c.cancelInvoke();
  EXPECT_FALSE(c.isInvoking());
  engine.runFrames(3);
  EXPECT_EQ(c.lines, 1);
}

TEST(DelayedCalls, EndWithTheirObject) {
  rt::Engine engine(tenthFrames());
  auto& c = engine.createObject("C").addComponent<Caller>();
  c.invoke(&Caller::ping, 0.3f);
  engine.destroy(c.gameObject());
  engine.runFrames(5);  // would be a use after free if the call survived
  EXPECT_EQ(engine.objects().size(), 0u);
}

}  // namespace
