#include "ai/aim_judge.h"

#include <charconv>
#include <limits>

#include "ai/ai_logic_manager.h"
#include "ai/ai_logic_util.h"
#include "ai/radius_ball_controller.h"
#include "match/cue_controller.h"
#include "match/game_manager.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/physics/physics.h"
#include "runtime/random.h"
#include "runtime/render/line_renderer.h"
#include "runtime/transform.h"

AISearch AISearch::begin() {
  AISearch s;
  s.rightBallLeft = AILogicManager::Instance().GetRightBallLeft();
  return s;
}

rt::Vec3 AimJudge::cueAngles(const CueController& cue) {
  return cue.cue ? cue.cue->transform().rotation().eulerAngles() : rt::Vec3{};
}

void AimJudge::setCueAngles(CueController& cue, rt::Vec3 angles) {
  if (cue.cue) cue.cue->transform().setRotation(rt::Quat::euler(angles));
}

AimVerdict AimJudge::judge(CueController& cue, AISearch& search, bool breakRule) {
  AILogicManager& ai = AILogicManager::Instance();
  rt::GameObject* first = cue.objectHitting;
  if (breakRule && !GameManager::Instance().IsFirstCue && first && AILogicUtil::IsBall(*first)) {
    return AimVerdict::ShootNow;
  }
  if (rt::GameObject* seen = cue.objectHitingSmallestRadius) {
    if (AILogicUtil::IsBall(*seen) && ai.IsRightType(seen->tag().name())) {
      search.seen.insert(AILogicUtil::GetIndexBallByTag(seen->tag().name()));
    }
    cue.objectHitingSmallestRadius = nullptr;
  }
  if (!first) return AimVerdict::None;
  const std::string& tag = first->tag().name();
  // tags that are not ball tags read as ball 1: such an object is wrong only
  // while ball 1 is not a legal target
  if (AILogicUtil::IsBumper(tag) || !ai.IsRightType(tag)) return AimVerdict::Wrong;
  if (!AILogicUtil::IsBall(*first)) return AimVerdict::None;
  ai.ListEulerAngleOfCue().push_back(cueAngles(cue));
  return AimVerdict::Candidate;
}

std::optional<std::string> AimJudge::potLine(CueController& cue) {
  rt::GameObject* ball = cue.objectHitting;
  if (!ball || !cue.lineRenderer3 || !rt::Engine::exists()) return std::nullopt;
  rt::Physics* physics = rt::Engine::current().module<rt::Physics>();
  if (!physics) return std::nullopt;
  rt::Vec3 p = ball->transform().position();
  rt::Vec3 a = CueController::Average(*cue.lineRenderer3);
  rt::Vec3 d{10 * a.x - 10 * p.x, 10 * a.y - 10 * p.y, 0};
  if (d.sqrMagnitude() < 1e-12f) return std::nullopt;
  float r = RadiusBallController::Instance().GetRadiusAI(GameManager::Instance().RoomName(), cue.radius);
  rt::RaycastHit hit;
  if (!physics->sphereCast(p, r, d.normalized(), hit, std::numeric_limits<float>::infinity(), rt::kAllLayers,
                           rt::QueryTriggers::Collide)) {
    return std::nullopt;
  }
  if (!hit.object) return std::nullopt;
  const std::string& tag = hit.object->tag().name();
  if (AILogicUtil::IsBumper(tag) || !AILogicUtil::IsPot(*hit.object)) return std::nullopt;
  return tag;
}

bool AimJudge::shouldGiveUp(const AISearch& search, int step) {
  return static_cast<int>(search.seen.size()) >= search.rightBallLeft || step > kGiveUpStep;
}

rt::Vec3 AimJudge::giveUpTarget() {
  auto& list = AILogicManager::Instance().ListEulerAngleOfCue();
  if (!list.empty()) return list[static_cast<std::size_t>(rt::Random::range(0, static_cast<int>(list.size())))];
  return {0, 0, rt::Random::range(0.0f, 360.0f)};
}

int AimJudge::pocketIndexOfTag(std::string_view tag) {
  constexpr std::string_view prefix = "Pot";
  std::string_view rest = tag.substr(0, prefix.size()) == prefix ? tag.substr(prefix.size()) : tag;
  int n = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (ec != std::errc{} || end != rest.data() + rest.size()) return -1;
  return n - 1;
}
