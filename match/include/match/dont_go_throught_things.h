#pragma once
// Keeps a fast ball from passing through another ball or a cushion within
// one physics step: if it moved farther than its own size, a sphere cast
// along the move stops it at the first thing it would have met.

#include <string>

#include "runtime/behaviour.h"
#include "runtime/physics/physics.h"

class DontGoThroughtThings : public rt::Behaviour {
 public:
  rt::LayerMask layerMask = rt::kAllLayers;
  float skinWidth = 0.1f;
  bool sendTriggerMessage = false;

  float minimumExtent = 0;
  float partialExtent = 0;
  float sqrMinimumExtent = 0;
  rt::Vec3 previousPosition;
  float radius = 0;
  std::string TAG;

  /// The game moved the ball on purpose (dragged, re-placed, sent to the
  /// rail): the next step measures from here, not along the jump.
  void teleported();

 protected:
  void start() override;
  void fixedUpdate() override;

 private:
  rt::Rigidbody* body_ = nullptr;
};
