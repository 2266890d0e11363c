#pragma once
// The ball magnifier: touching a ball shows it large in a glass beside the
// table, so a player can tell its number and stripe under a finger.

#include <vector>

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class SpriteRenderer;
}

class MagnifyBall : public rt::Behaviour {
 public:
  /// The magnified-ball picture and the glass around it.
  rt::SpriteRenderer* _ballChoosing = nullptr;
  rt::GameObject* _magnifyGlass = nullptr;
  /// Ball pictures by ball index (0 the cue ball, k ball k).
  std::vector<rt::AssetRef> ballPictures;
  /// World size the magnified ball grows to.
  float shownSize = 0.8f;
  int indexShowing = -1;

  rt::Routine UpdateBallChoosing(bool value, int indexBall, float time);

 protected:
  void start() override;
  void update() override;

 private:
  void show(int index);
  void hide();
  rt::RoutineId running_;
};
