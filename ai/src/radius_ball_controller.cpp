/*
 * Picks a radius for the computer by room: each listed room has its own chance of getting half the
 * base radius, and otherwise gets a smaller share of it.
 */
#include "ai/radius_ball_controller.h"

#include "runtime/random.h"

RadiusBallController& RadiusBallController::Instance() {
  static RadiusBallController instance;
  return instance;
}

std::optional<RadiusBallController::Accuracy> RadiusBallController::accuracyOf(RoomName roomName) {
  switch (roomName) {
    case RoomName::MaCao: return Accuracy{0.75f, 3.5f};
    case RoomName::Paris: return Accuracy{0.8f, 3.0f};
    case RoomName::NewYork: return Accuracy{0.85f, 2.5f};
    case RoomName::Cairo: return Accuracy{0.9f, 2.5f};
  }
  return std::nullopt;
}

float RadiusBallController::GetRadiusAI(RoomName roomName, float radiusBase) const {
  auto accuracy = accuracyOf(roomName);
  if (!accuracy) return 0;
  float u = rt::Random::value();
  // With base 1 in MaCao, a draw of 0.6 gives 0.5 and 0.8 gives about 0.29.
  return u < accuracy->threshold ? radiusBase * 0.5f : radiusBase / accuracy->divisor;
}
