#pragma once
// Fits the orthographic camera to the screen's aspect ratio at scene start:
// the table's width always shows, wide phones get a little more room.

#include "runtime/behaviour.h"

class CameraAdjustSize : public rt::Behaviour {
 public:
  static constexpr float defaultWeidth = 7.1666665f;
  static constexpr float defaultHeight = 4.7777777f;

  /// How far the camera moves up as the view grows (0 keeps it at y = 0).
  float adaptPosition = 0;

  /// The extra size for screens of aspect 2 and wider, beyond the first 0.5.
  static float _GetPlusMoreAspect(float aspect);
  /// The orthographic size for a screen of this aspect (width / height).
  static float OrthographicSizeFor(float aspect);

 protected:
  void start() override;
};
