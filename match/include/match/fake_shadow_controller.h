#pragma once
// A ball's soft shadow, offset away from the table's centre as if lit from
// above it, and (object balls) the pulsing ring that marks a ball to play.

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class Rigidbody;
class SpriteRenderer;
}  // namespace rt
class LockZPosition;

class FakeShadowController : public rt::Behaviour {
 public:
  /// Template of the shadow and ring sprite objects.
  rt::TemplateRef shadowTemplate;
  rt::AssetRef circleLightSprite;
  /// Pixels per unit of the ring's picture (0: the template's).
  float ringPixelsPerUnit = 0;
  rt::GameObject* shadow = nullptr;
  rt::GameObject* circleLight = nullptr;
  rt::SpriteRenderer* circleLightSR = nullptr;
  rt::GameObject* table = nullptr;
  rt::Rigidbody* rigid = nullptr;
  LockZPosition* script = nullptr;

  /// Shows the shadow when value and the ball is in play.
  void ShowShadow(bool value);

 protected:
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  rt::Routine _efectCircleLight();
  bool stopped_ = false;
};
