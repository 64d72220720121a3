#include "engine/audio/AudioClip.h"

#include <fstream>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavReader.h"
#include "engine/scene/Log.h"

namespace eng {
namespace {

constexpr int kDefaultRate = 44100;
constexpr std::streamoff kMaxFileBytes = 256LL << 20;  // far above any sound the game ships

std::shared_ptr<AudioClip> Silence(const std::string& name) {
  const auto frames = static_cast<size_t>(AudioClip::kSilentLength * kDefaultRate);
  return AudioClip::FromPcm(std::vector<int16_t>(frames, 0), kDefaultRate, 1, name);
}

}  // namespace

AudioClip::AudioClip(std::vector<int16_t> samples, int sampleRate, int channels, std::string name)
    : samples_(std::move(samples)),
      sampleRate_(sampleRate > 0 ? sampleRate : kDefaultRate),
      channels_(channels == 2 ? 2 : 1),
      name_(std::move(name)) {
  samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
}

AudioClip::~AudioClip() {
  if (uploader_) uploader_->ForgetClip(*this);
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::vector<int16_t> samples, int sampleRate, int channels,
                                              std::string name) {
  return std::make_shared<AudioClip>(std::move(samples), sampleRate, channels, std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, Log& log) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    log.Warning("audio: cannot open '" + path + "'; using silence");
    return Silence(path);
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFileBytes) {
    log.Warning("audio: '" + path + "' is too large or unreadable; using silence");
    return Silence(path);
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    log.Warning("audio: cannot read '" + path + "'; using silence");
    return Silence(path);
  }
  std::string error;
  std::optional<PcmData> pcm = ParseWav(bytes, error);
  if (!pcm) {
    log.Warning("audio: '" + path + "': " + error + "; using silence");
    return Silence(path);
  }
  return FromPcm(std::move(pcm->samples), pcm->sampleRate, pcm->channels, path);
}

float AudioClip::length() const { return static_cast<float>(static_cast<double>(frames()) / sampleRate_); }

}  // namespace eng
