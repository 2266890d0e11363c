#pragma once
// The interface's sound effects (clip 0 is the click every button plays).
// One controller lives for the whole run: the first one woken is kept across
// scene loads, and a later copy (each scene carries one) removes its object.

#include <vector>

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class AudioSource;
}

class AudioController : public rt::Behaviour {
 public:
  rt::AudioSource* _audioEffect = nullptr;
  std::vector<rt::AssetRef> _clip;

  const char* typeName() const override { return "AudioController"; }

  /// The kept controller, or null when no scene has brought one.
  static AudioController* Instance() { return _instance; }
  /// Plays clip index once on the effect source.
  void PlayEffect(int index);
  /// PlayEffect(index) on the kept controller, when there is one.
  static void Play(int index);

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  static AudioController* _instance;
};
