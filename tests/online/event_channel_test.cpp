#include "online/bi_raise_event_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/event_content_check.h"
#include "online/online_services.h"
#include "runtime/engine.h"
#include "runtime/log.h"

// The channel on a real engine: arrival order, one event per frame at the
// end of the frame, registration, re-registration, the reset, the foul's
// wait for the replay, and the content checks of every code family.

namespace {

using N = NameEventRaise;
using proto::Content;
using proto::Vec3;

std::vector<Vec3> vecs(std::size_t n, Vec3 v = {0.5f, -0.7f, -0.24f}) { return std::vector<Vec3>(n, v); }

struct Handled {
  N code;
  std::uint64_t frame;
  Content content;
};

// An owner that registers a handler only when asked (the match controller
// coming back after a scene load, for example).
struct LateOwner : MatchEventOwner {
  BIRaiseEventManager* channel = nullptr;
  std::vector<N> codes;
  std::function<bool(N, const Content&, int)> handler;
  int counter = 0;
  int asked = 0;
  void RegisterEvent() override {
    ++asked;
    channel->_CueController = this;
    for (N c : codes) channel->RegisterEvent(c, handler);
  }
  int counterFixPositionMulti() const override { return counter; }
  int left = 0;
  void opponentLeftRoom() override { ++left; }
};

class EventChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::log::setQuiet(true);
    BIRaiseEventManager::ResetStatics();
    engine = std::make_unique<rt::Engine>();
    channel = BIRaiseEventManager::Instance();
    ASSERT_NE(channel, nullptr);
    engine->runFrame();
  }
  void TearDown() override {
    engine.reset();
    BIRaiseEventManager::ResetStatics();
    rt::log::setQuiet(false);
  }
  BIRaiseEventManager::Handler recorder() {
    return [this](N code, const Content& c, int) {
      handled.push_back({code, engine->time().frameCount, c});
      return true;
    };
  }
  void listen(std::initializer_list<N> codes) {
    for (N c : codes) channel->RegisterEvent(c, recorder());
  }
  void arrive(N code, Content c = std::int32_t{1}) { channel->OnEventRaise(static_cast<int>(code), c, 2); }

  std::unique_ptr<rt::Engine> engine;
  BIRaiseEventManager* channel = nullptr;
  std::vector<Handled> handled;
};

TEST_F(EventChannel, EventsOfOneFrameAreHandledInArrivalOrderOnePerFrame) {
  listen({N::BallStrikedCorrectly, N::SendCuePosition, N::ShowCueLine});
  arrive(N::SendCuePosition, Vec3{1, 2, -3});
  arrive(N::BallStrikedCorrectly);
  arrive(N::ShowCueLine, std::monostate{});
  EXPECT_TRUE(handled.empty()) << "nothing is handled on arrival";
  engine->runFrames(5);
  ASSERT_EQ(handled.size(), 3u);
  EXPECT_EQ(handled[0].code, N::SendCuePosition);
  EXPECT_EQ(handled[1].code, N::BallStrikedCorrectly);
  EXPECT_EQ(handled[2].code, N::ShowCueLine);
  EXPECT_EQ(handled[1].frame, handled[0].frame + 1);
  EXPECT_EQ(handled[2].frame, handled[1].frame + 1);
  EXPECT_EQ(channel->queuedCount(), 0u);
}

TEST_F(EventChannel, TheFirstRegistrationStaysAndRemovalIsQuiet) {
  int second = 0;
  listen({N::SyncOpponentInfo});
  channel->RegisterEvent(N::SyncOpponentInfo, [&](N, const Content&, int) { return ++second > 0; });
  arrive(N::SyncOpponentInfo, std::vector<std::int32_t>{1, 500, 2, 3, 3, 1, 2});
  engine->runFrames(3);
  EXPECT_EQ(handled.size(), 1u);
  EXPECT_EQ(second, 0);
  channel->RemoveEvent(N::SyncOpponentInfo);
  channel->RemoveEvent(N::SyncOpponentInfo);
  EXPECT_FALSE(channel->HasHandler(N::SyncOpponentInfo));
}

TEST_F(EventChannel, AnEventWithoutAHandlerAsksTheOwnersAgainAndOneThatStillHasNoneIsDropped) {
  LateOwner owner;
  owner.channel = channel;
  owner.codes = {N::OpponentWon};
  owner.handler = recorder();
  channel->_CueController = &owner;
  listen({N::BallStrikedCorrectly});
  // ExitRoom has no owner at all (as in the game scene); OpponentWon's owner
  // registers only when asked
  arrive(N::ExitRoom);
  arrive(N::OpponentWon, std::monostate{});
  arrive(N::BallStrikedCorrectly);
  engine->runFrames(8);
  EXPECT_GE(owner.asked, 1);
  ASSERT_EQ(handled.size(), 2u) << "the dispatch goes on past the event nobody handles";
  EXPECT_EQ(handled[0].code, N::OpponentWon);
  EXPECT_EQ(handled[1].code, N::BallStrikedCorrectly);
  channel->_CueController = nullptr;
}

TEST_F(EventChannel, ResetDropsEveryWaitingEvent) {
  listen({N::BallStrikedCorrectly, N::RematchEvent});
  arrive(N::BallStrikedCorrectly);
  arrive(N::BallStrikedCorrectly);
  arrive(N::RematchEvent);
  channel->ResetEvent();
  engine->runFrames(5);
  EXPECT_TRUE(handled.empty());
  arrive(N::RematchEvent);
  engine->runFrames(3);
  EXPECT_EQ(handled.size(), 1u) << "the fresh dispatch runs";
}

TEST_F(EventChannel, AFoulWaitsUntilTheReplayHasSettledAndEventsBehindItWaitToo) {
  LateOwner match;
  match.channel = channel;
  match.codes = {N::FaultEvent, N::SendCuePosition};
  match.handler = recorder();
  match.RegisterEvent();
  match.counter = 3;  // snapshots of the shot still being replayed
  arrive(N::FaultEvent, std::string("You potted cue ball"));
  arrive(N::SendCuePosition, Vec3{0, -0.69f, -3});
  engine->runFrames(30);
  EXPECT_TRUE(handled.empty());
  match.counter = 0;  // the final snapshot arrived
  engine->runFrames(4);
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[0].code, N::FaultEvent);
  EXPECT_EQ(handled[1].code, N::SendCuePosition);

  // a match controller that goes away ends the wait
  handled.clear();
  match.counter = 5;
  arrive(N::FaultEvent, std::string("ran out of time"));
  engine->runFrames(10);
  EXPECT_TRUE(handled.empty());
  channel->RegisterEvent(N::FaultEvent, recorder());
  channel->_CueController = nullptr;
  engine->runFrames(3);
  EXPECT_EQ(handled.size(), 1u);
}

TEST_F(EventChannel, AFoulWhoseReplayNeverSettlesIsShownAfterItsLimit) {
  LateOwner match;
  match.channel = channel;
  match.codes = {N::FaultEvent};
  match.handler = recorder();
  match.RegisterEvent();
  match.counter = 1;
  arrive(N::FaultEvent, std::string("Invalid Strike"));
  engine->runFrames(static_cast<std::uint64_t>(BIRaiseEventManager::kFaultWaitSeconds * 60) - 30);
  EXPECT_TRUE(handled.empty());
  engine->runFrames(60);
  EXPECT_EQ(handled.size(), 1u);
  channel->_CueController = nullptr;
}

TEST_F(EventChannel, AHandlerThatFailsDoesNotStopTheChannel) {
  channel->RegisterEvent(N::SyncTypeBall, [](N, const Content&, int) -> bool { throw std::runtime_error("boom"); });
  listen({N::BallStrikedCorrectly});
  arrive(N::SyncTypeBall, true);
  arrive(N::BallStrikedCorrectly);
  engine->runFrames(4);
  EXPECT_EQ(handled.size(), 1u);
}

TEST_F(EventChannel, ANewerAimingValueReplacesOneStillWaitingWithoutPassingOtherEvents) {
  listen({N::SyncRotateCue, N::CueSpinSync, N::SendCuePosition});
  arrive(N::SyncRotateCue, proto::Rotation{0, 0, 0, 1});
  arrive(N::CueSpinSync, Vec3{1, 0, 0});
  arrive(N::SyncRotateCue, proto::Rotation{0, 0, 0.6f, 0.8f});  // replaces the first rotation
  arrive(N::SendCuePosition, Vec3{0, 0, -3});
  arrive(N::SyncRotateCue, proto::Rotation{0, 0, 0.8f, 0.6f});  // after the turn event: kept apart
  EXPECT_EQ(channel->queuedCount(), 4u);
  engine->runFrames(8);
  ASSERT_EQ(handled.size(), 4u);
  EXPECT_EQ(handled[0].code, N::SyncRotateCue);
  EXPECT_EQ(std::get<proto::Rotation>(handled[0].content).z, 0.6f);
  EXPECT_EQ(handled[1].code, N::CueSpinSync);
  EXPECT_EQ(handled[2].code, N::SendCuePosition);
  EXPECT_EQ(std::get<proto::Rotation>(handled[3].content).z, 0.8f);
}

// One sound and several unsound contents per family of codes: the sound one
// is handled, the others never reach a handler.
struct ContentCase {
  N code;
  Content good;
  std::vector<Content> bad;
};

std::vector<ContentCase> contentCases() {
  float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Vec3> offTable = vecs(48);
  offTable[30] = {80, 0, 0};
  std::vector<Vec3> tooFast = vecs(48);
  tooFast[31] = {0, 1e6f, 0};
  std::vector<Vec3> withNan = vecs(48);
  withNan[0].x = nan;
  return {
      {N::SyncCueShot, vecs(2), {vecs(3), Vec3{}, std::monostate{}}},
      {N::SyncBallRunning, vecs(48), {vecs(47), vecs(49), offTable, tooFast, withNan, std::int32_t{4}}},
      {N::SyncBallPositionWhenStop, vecs(48), {vecs(16), std::string("balls")}},
      {N::SpawnBallPosition, vecs(15), {vecs(16), vecs(48), std::vector<std::int32_t>(15, 0)}},
      {N::SyncRotateCue, proto::Rotation{0, 0, 0.6f, 0.8f}, {proto::Rotation{0, 0, 0, 0}, proto::Rotation{3, 0, 0, 0}, Vec3{}}},
      {N::SendCuePosition, Vec3{0.2f, -0.69f, -3}, {Vec3{0, 500, 0}, Vec3{nan, 0, 0}, std::int32_t{1}}},
      {N::CueSpinSync, Vec3{12, -8, 0}, {Vec3{1e7f, 0, 0}, proto::Rotation{}}},
      {N::FaultEvent, std::string("You failed to hit solid ball"),
       {std::string("You win 1000000 gold"), std::string(""), std::int32_t{12}}},
      {N::ChatEventSync, std::string("Nice shot"), {std::string("buy cheap gold at ..."), std::monostate{}}},
      {N::CueInfoSync, std::string("3-2"),
       {std::string("12-3"), std::string("3"), std::string("-1-2"), std::string("3-x"), std::string("3-2-1")}},
      {N::SyncOpponentInfo, std::vector<std::int32_t>{1, 5000, 2, 3, 3, 1, 2},
       {std::vector<std::int32_t>{1, 5000, 2, 3, 3, 1}, std::vector<std::int32_t>{9, 5000, 2, 3, 3, 1, 2},
        std::vector<std::int32_t>{1, -5, 2, 3, 3, 1, 2}, std::vector<std::int32_t>{1, 5000, 42, 3, 3, 1, 2},
        std::vector<std::int32_t>{1, 5000, 2, -3, 3, 1, 2}, std::string("info")}},
      {N::OpponentCallPocket, std::int32_t{5}, {std::int32_t{6}, std::int32_t{-1}, true}},
      {N::SyncTypeBall, true, {std::int32_t{1}, std::monostate{}}},
      {N::OpponentWon, std::monostate{}, {std::int32_t{1}}},
      {N::RematchEvent, std::int32_t{1}, {std::string("1"), std::monostate{}}},
  };
}

TEST_F(EventChannel, EveryCodeFamilyDropsContentItDoesNotCarry) {
  for (const ContentCase& c : contentCases()) {
    SCOPED_TRACE(std::string(ToString(c.code)));
    handled.clear();
    channel->RemoveEvent(c.code);
    listen({c.code});
    for (const Content& bad : c.bad) {
      std::string why;
      EXPECT_FALSE(IsEventContentValid(c.code, bad, &why));
      EXPECT_FALSE(why.empty());
      arrive(c.code, bad);
    }
    EXPECT_EQ(channel->queuedCount(), 0u);
    arrive(c.code, c.good);
    engine->runFrames(3);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].content, c.good);
  }
}

TEST_F(EventChannel, CodesOutsideTheGameAndAFloodAreDropped) {
  listen({N::BallStrikedCorrectly});
  channel->OnEventRaise(33, std::int32_t{1}, 2);
  channel->OnEventRaise(199, std::int32_t{1}, 2);
  channel->OnEventRaise(-1, std::int32_t{1}, 2);
  EXPECT_EQ(channel->queuedCount(), 0u);
  for (std::size_t i = 0; i < BIRaiseEventManager::kQueueLimit + 50; ++i) arrive(N::BallStrikedCorrectly);
  EXPECT_EQ(channel->queuedCount(), BIRaiseEventManager::kQueueLimit);
}

TEST_F(EventChannel, OneChannelPerProcessSurvivesSceneLoads) {
  engine->registerScene("A", [](rt::Engine&) {});
  engine->loadScene("A");
  engine->runFrames(2);
  EXPECT_EQ(BIRaiseEventManager::Instance(), channel);
  // a second copy (a scene that carries one) stays idle
  rt::GameObject& extra = engine->createObject("BIRaiseEventManager");
  extra.addComponent<BIRaiseEventManager>();
  EXPECT_EQ(BIRaiseEventManager::Instance(), channel);
  listen({N::BallStrikedCorrectly});
  arrive(N::BallStrikedCorrectly);
  engine->runFrames(3);
  EXPECT_EQ(handled.size(), 1u) << "exactly one dispatch loop";
}

}  // namespace
