#include "ui/audio_controller.h"

#include "runtime/audio/audio_source.h"
#include "runtime/engine.h"
#include "runtime/log.h"

AudioController* AudioController::_instance = nullptr;

void AudioController::awake() {
  if (_instance && _instance != this) {
    rt::destroy(gameObject());
    return;
  }
  _instance = this;
  if (!_audioEffect) _audioEffect = gameObject().getComponent<rt::AudioSource>();
  rt::dontDestroyOnLoad(gameObject());
}

void AudioController::onDestroy() {
  if (_instance == this) _instance = nullptr;
}

void AudioController::PlayEffect(int index) {
  if (!_audioEffect || index < 0 || static_cast<std::size_t>(index) >= _clip.size()) {
    rt::log::warn("interface sound {} cannot play: no such clip or no audio source on '{}'", index, gameObject().path());
    return;
  }
  _audioEffect->playOneShot(_clip[static_cast<std::size_t>(index)].name);
}

void AudioController::Play(int index) {
  if (_instance) _instance->PlayEffect(index);
}
