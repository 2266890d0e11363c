// The silent mixer and the SDL2_mixer device.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

#include "audio_backend.h"

namespace rt {

namespace {

class SilentBackend final : public Audio::Backend {
 public:
  bool silent() const override { return true; }

  std::string decode(const std::filesystem::path& file, Decoded& out) override {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &bytes)) {
      return std::string("not a readable WAV file (") + SDL_GetError() + ")";
    }
    int sampleBytes = SDL_AUDIO_BITSIZE(spec.format) / 8;
    out.sampleRate = spec.freq;
    out.channels = spec.channels;
    out.length = spec.freq > 0 && spec.channels > 0 && sampleBytes > 0
                     ? static_cast<float>(static_cast<double>(bytes) / (spec.freq * spec.channels * sampleBytes))
                     : 0.0f;
    SDL_FreeWAV(buffer);
    return {};
  }
  int start(void*, float, bool) override { return -1; }
  void halt(int) override {}
  bool sounding(int) const override { return false; }
  void setChannelVolume(int, float) override {}
  void release(int) override {}
};

int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class DeviceBackend final : public Audio::Backend {
 public:
  ~DeviceBackend() override {
    if (!opened_) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open(int frequency, int channels, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
      return false;
    }
    if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      why = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    busy_.assign(static_cast<std::size_t>(Mix_AllocateChannels(std::max(1, channels))), false);
    opened_ = true;
    return true;
  }

  bool silent() const override { return false; }

  std::string decode(const std::filesystem::path& file, Decoded& out) override {
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) return std::string("not a readable sound file (") + Mix_GetError() + ")";
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    int sampleBytes = SDL_AUDIO_BITSIZE(format) / 8;
    out.sampleRate = freq;
    out.channels = channels;
    out.length = freq > 0 && channels > 0 && sampleBytes > 0
                     ? static_cast<float>(static_cast<double>(chunk->alen) / (freq * channels * sampleBytes))
                     : 0.0f;
    out.data = std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
    return {};
  }

  int start(void* data, float volume, bool loop) override {
    int channel = freeChannel();
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(data), loop ? -1 : 0) < 0) return -1;
    busy_[static_cast<std::size_t>(channel)] = true;
    return channel;
  }
  void halt(int channel) override {
    if (channel >= 0) Mix_HaltChannel(channel);
  }
  bool sounding(int channel) const override { return channel >= 0 && Mix_Playing(channel) != 0; }
  void setChannelVolume(int channel, float volume) override {
    if (channel >= 0) Mix_Volume(channel, mixVolume(volume));
  }
  void release(int channel) override {
    if (channel >= 0 && static_cast<std::size_t>(channel) < busy_.size()) busy_[static_cast<std::size_t>(channel)] = false;
  }

 private:
  int freeChannel() {
    for (std::size_t i = 0; i < busy_.size(); ++i) {
      if (!busy_[i] && Mix_Playing(static_cast<int>(i)) == 0) return static_cast<int>(i);
    }
    // every channel busy: double them
    std::size_t first = busy_.size();
    busy_.resize(static_cast<std::size_t>(Mix_AllocateChannels(static_cast<int>(first * 2))), false);
    return static_cast<int>(first);
  }

  std::vector<bool> busy_;
  bool opened_ = false;
};

}  // namespace

std::unique_ptr<Audio::Backend> makeSilentBackend() { return std::make_unique<SilentBackend>(); }

std::unique_ptr<Audio::Backend> makeDeviceBackend(int frequency, int channels, std::string& why) {
  auto backend = std::make_unique<DeviceBackend>();
  if (!backend->open(frequency, channels, why)) return nullptr;
  return backend;
}

}  // namespace rt
