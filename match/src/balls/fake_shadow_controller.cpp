#include "match/fake_shadow_controller.h"

#include "match/data_game_manager.h"
#include "match/lock_z_position.h"
#include "runtime/engine.h"
#include "runtime/physics/rigidbody.h"
#include "runtime/render/sprite_renderer.h"
#include "runtime/scene_document.h"
#include "runtime/tween/tween.h"

void FakeShadowController::start() {
  rigid = gameObject().getComponent<rt::Rigidbody>();
  script = gameObject().getComponent<LockZPosition>();
  shadow = rt::instantiate(shadowTemplate);
  if (shadow) shadow->setName(gameObject().name() + " shadow");
  if (!gameObject().tag().contains("White")) {
    circleLight = rt::instantiate(shadowTemplate);
    if (circleLight) {
      circleLight->setName(gameObject().name() + " ring");
      circleLightSR = circleLight->getComponent<rt::SpriteRenderer>();
      if (circleLightSR) {
        circleLightSR->sprite = circleLightSprite;
        circleLightSR->sortingLayerName = "Default";
        if (ringPixelsPerUnit > 0) circleLightSR->pixelsPerUnit = ringPixelsPerUnit;
      }
      circleLight->transform().setLocalScale({0.55f, 0.55f, 0.55f});
      startCoroutine(_efectCircleLight());
      circleLight->setActive(false);
      int n = LockZPosition::numberOfTag(gameObject().tag().name());
      if (n >= 1 && n <= 15) DataGameManager::Instance().CircleHighlighBall()[static_cast<std::size_t>(n - 1)] = circleLight;
    }
  }
  table = rt::GameObject::find("Table");
}

rt::Routine FakeShadowController::_efectCircleLight() {
  while (circleLightSR) {
    rt::Tween::fade(*circleLightSR, 0.0f, 2.0f).link(gameObject());
    co_await rt::WaitForSeconds{2.0f};
    if (!circleLightSR) break;
    rt::Tween::fade(*circleLightSR, 0.6f, 1.0f).link(gameObject());
    co_await rt::WaitForSeconds{3.0f};
  }
}

void FakeShadowController::update() {
  if (stopped_) return;
  if (!script || !script->ballActive) {
    if (shadow) shadow->setActive(false);
    if (circleLight) circleLight->setActive(false);
    stopped_ = true;
    return;
  }
  rt::Vec3 p = transform().position();
  if (circleLight) circleLight->transform().setPosition(p);
  if (shadow) {
    rt::Vec3 fromCentre = table ? (p - table->transform().position()) : rt::Vec3{};
    rt::Vec3 dir = rt::Vec3(fromCentre.x, fromCentre.y, 0).normalized();
    shadow->transform().setPosition({p.x + 0.04f * dir.x, p.y + 0.04f * dir.y, p.z + 0.04f});
  }
}

void FakeShadowController::ShowShadow(bool value) {
  bool show = value && script && script->ballActive;
  if (shadow) shadow->setActive(show);
  if (show) stopped_ = false;
}

void FakeShadowController::onDestroy() {
  // the shadow and ring are objects of their own; they go with the ball
  if (shadow && !shadow->destroyed()) rt::destroy(*shadow);
  if (circleLight && !circleLight->destroyed()) rt::destroy(*circleLight);
  circleLightSR = nullptr;
}
