#pragma once
// A sound emitter on an object: one clip with its volume and loop setting,
// and one-shot sounds on top.
//
//   { "type": "AudioSource", "clip": "sounds/clock_warning.wav", "volume": 0.7, "loop": true }

#include <string>
#include <vector>

#include "runtime/asset_ref.h"
#include "runtime/audio/audio.h"
#include "runtime/component.h"
#include "runtime/component_registry.h"

namespace rt {

class AudioSource : public Component {
 public:
  /// The clip play() plays.
  AssetRef clip;
  bool loop = false;
  /// Plays the clip whenever the source is enabled.
  bool playOnAwake = false;

  float volume() const { return volume_; }
  /// 0..1 (clamped); a sound already playing follows at once.
  void setVolume(float volume);
  void setClip(std::string name) { clip.name = std::move(name); }

  /// Plays the clip from its start (stopping it first if it plays).
  void play();
  /// Plays a clip once on top of whatever plays, at volume() times the scale.
  void playOneShot(const std::string& clipName, float volumeScale = 1);
  /// Stops the clip and every one-shot of this source.
  void stop();
  /// The clip or a one-shot of this source is sounding.
  bool isPlaying() const;
  /// Seconds into the clip that play() started (0 when it is not playing).
  float time() const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  Audio* audio() const;
  float volume_ = 1;
  VoiceId main_;
  std::vector<VoiceId> shots_;
};

/// Registers AudioSource ("clip", "volume", "loop", "playOnAwake").
void registerAudioComponents(ComponentRegistry& registry);

}  // namespace rt
