#pragma once
// Small scene helpers of the game scene.

#include "runtime/behaviour.h"

/// Keeps its object upright (no rotation in the world), e.g. the hand marker
/// riding on the rolling cue ball.
class lockHandRotation : public rt::Behaviour {
 protected:
  void update() override;
};

/// Colours its picture with the camera's background, so it hides the part of
/// the cue that sticks out beyond the table.
class CueHideSetColor : public rt::Behaviour {
 protected:
  void start() override;
};
