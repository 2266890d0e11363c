#pragma once
// A probe that looks for a free place for the cue ball: it starts on the
// centre spot and steps towards the head while a ball overlaps its trigger.
// Nothing in the match starts it; the rules re-place the cue ball by distance.

#include "runtime/behaviour.h"
#include "runtime/math.h"

class FindNewWhiteBallPosition : public rt::Behaviour {
 public:
  rt::GameObject* ballHand = nullptr;
  /// A ball overlaps the probe.
  bool triggerCollides = false;
  /// A search is running.
  bool findNew = false;
  rt::Vec3 newPos;

  /// Starts the search on the centre spot.
  void findNewPosition();

 protected:
  void update() override;
  void onTriggerEnter(rt::Collider& other) override;
  void onTriggerExit(rt::Collider& other) override;

 private:
  // balls inside the trigger now: one leaving does not free the probe while another stays
  int overlapping_ = 0;
};
