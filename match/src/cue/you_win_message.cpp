#include "match/you_win_message.h"

#include <cmath>

#include "core/bi_web_service_custom.h"
#include "economy/ads_controller.h"
#include "match/game_manager.h"
#include "runtime/engine.h"
#include "runtime/physics/collider.h"
#include "runtime/render/image.h"
#include "runtime/render/line_renderer.h"
#include "runtime/render/sprite_renderer.h"

void YouWinMessageChangeSprite::changeSprite() {
  if (auto* s = gameObject().getComponent<rt::SpriteRenderer>()) s->sprite = other;
  if (auto* i = gameObject().getComponent<rt::Image>()) i->sprite = other;
  GameManager::Instance().setPlayer1Won(false);
}

void YouWinMessageChangeSprite::loadWinnerScene() {
  GameManager& gm = GameManager::Instance();
  AdsController* ads = AdsController::Instance();
  if (gm.GameMode() == GameMode::Practice) {
    gm.roomOwner = false;
    gm.resetAllData();
    if (ads) ads->ShowInterstitial();
    BIWebServiceCustom::LoadScene(GameScene::Menu);
    return;
  }
  if (ads) ads->ShowInterstitial();
  BIWebServiceCustom::LoadScene(GameScene::Winner);
}

void CircleLineRenderer::start() {
  auto* line = gameObject().getComponent<rt::LineRenderer>();
  if (!line || segments <= 0) return;
  float r = 0.19f;
  if (rt::GameObject* white = rt::GameObject::find("WhiteBall")) {
    if (auto* sphere = white->getComponent<rt::SphereCollider>()) r = sphere->radius();
  }
  xradius = yradius = r * 0.95f;
  line->useWorldSpace = false;
  line->setPositionCount(segments + 1);
  float a = 20;
  for (int i = 0; i <= segments; ++i) {
    float rad = a * rt::kDeg2Rad;
    line->setPosition(i, {std::sin(rad) * xradius, std::cos(rad) * yradius, 0});
    a += 360.0f / static_cast<float>(segments);
  }
}
