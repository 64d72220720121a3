#include "engine/audio/AudioClip.h"

#include "engine/scene/Log.h"

namespace eng {

AudioClip::AudioClip(std::vector<int16_t> samples, int sampleRate, int channels, std::string name)
    : samples_(std::move(samples)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      channels_(channels == 2 ? 2 : 1),
      name_(std::move(name)) {}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::vector<int16_t> samples, int sampleRate, int channels,
                                              std::string name) {
  return std::make_shared<AudioClip>(std::move(samples), sampleRate, channels, std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, Log& log) {
  log.Warning("audio: cannot read " + path);
  return FromPcm(std::vector<int16_t>(441, 0), 44100, 1, path);
}

float AudioClip::length() const {
  return static_cast<float>(samples_.size() / static_cast<size_t>(channels_)) / static_cast<float>(sampleRate_);
}

}  // namespace eng
