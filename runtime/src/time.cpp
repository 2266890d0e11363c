#include "runtime/time.h"

#include "runtime/engine.h"

namespace rt {

float Time::deltaTime() {
  const TimeState& t = Engine::current().time();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
float Time::time() {
  const TimeState& t = Engine::current().time();
  return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::unscaledTime() { return static_cast<float>(Engine::current().time().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::current().clock().now()); }
float Time::timeScale() { return Engine::current().time().timeScale; }
void Time::setTimeScale(float scale) { Engine::current().time().timeScale = scale < 0 ? 0 : scale; }
float Time::fixedDeltaTime() { return Engine::current().time().fixedDeltaTime; }
std::uint64_t Time::frameCount() { return Engine::current().time().frameCount; }

}  // namespace rt
