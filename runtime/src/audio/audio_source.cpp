#include "runtime/audio/audio_source.h"

#include <algorithm>

#include "runtime/engine.h"
#include "runtime/log.h"

namespace rt {

Audio* AudioSource::audio() const {
  Audio* a = gameObject().engine().module<Audio>();
  if (!a) log::error("audio source on '{}': the engine has no Audio module; nothing is played", gameObject().path());
  return a;
}

void AudioSource::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (main_) {
    if (Audio* a = gameObject().engine().module<Audio>()) a->setVolume(main_, volume_);
  }
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    log::warn("audio source on '{}' is disabled; '{}' is not played", gameObject().path(), clip.name);
    return;
  }
  if (clip.empty()) {
    log::warn("audio source on '{}' has no clip to play", gameObject().path());
    return;
  }
  Audio* a = audio();
  if (!a) return;
  const AudioClip* c = a->clip(clip.name);
  if (!c) return;
  a->stop(main_);
  main_ = a->play(*c, volume_, loop, gameObject().path());
}

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
  if (!isActiveAndEnabled()) {
    log::warn("audio source on '{}' is disabled; '{}' is not played", gameObject().path(), clipName);
    return;
  }
  Audio* a = audio();
  if (!a) return;
  const AudioClip* c = a->clip(clipName);
  if (!c) return;
  std::erase_if(shots_, [&](VoiceId v) { return !a->isPlaying(v); });
  VoiceId v = a->play(*c, volume_ * std::max(0.0f, volumeScale), false, gameObject().path(), true);
  if (v) shots_.push_back(v);
}

void AudioSource::stop() {
  Audio* a = gameObject().engine().module<Audio>();
  if (a) {
    a->stop(main_);
    for (VoiceId v : shots_) a->stop(v);
  }
  main_ = {};
  shots_.clear();
}

bool AudioSource::isPlaying() const {
  Audio* a = gameObject().engine().module<Audio>();
  if (!a) return false;
  if (a->isPlaying(main_)) return true;
  return std::any_of(shots_.begin(), shots_.end(), [&](VoiceId v) { return a->isPlaying(v); });
}

float AudioSource::time() const {
  Audio* a = gameObject().engine().module<Audio>();
  return a ? a->position(main_) : 0.0f;
}

void AudioSource::onEnable() {
  if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() { stop(); }

void registerAudioComponents(ComponentRegistry& registry) {
  registry.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .property("volume", &AudioSource::setVolume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace rt
