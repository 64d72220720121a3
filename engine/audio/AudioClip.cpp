#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/OggReader.h"
#include "engine/audio/WavReader.h"
#include "engine/platform/RegularFile.h"
#include "engine/scene/Log.h"

namespace eng {
namespace {

constexpr int kDefaultRate = 44100;
constexpr std::size_t kMaxFileBytes = 256u << 20u;  // far above any sound the game ships

// "audio: <before>'<path>'<after>; using silence", built by appending only.
std::string SilenceWarning(const char* before, const std::string& path, const std::string& after) {
  std::string message = "audio: ";
  message += before;
  message += '\'';
  message += path;
  message += '\'';
  message += after;
  message += "; using silence";
  return message;
}

// The decoded file, or nothing with the warning to log. Only a regular file of sane size is read:
// a FIFO or a device named as a sound must neither block the game nor fill the memory.
std::optional<PcmData> ReadWav(const std::string& path, std::string& warning) {
  std::string file;
  std::string why;
  if (!ReadRegularFile(path, file, why, kMaxFileBytes)) {
    std::string after = ": ";
    after += why;
    warning = SilenceWarning("cannot read ", path, after);
    return std::nullopt;
  }
  std::string error;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  // Ogg Vorbis by its first bytes, whatever the name says; anything else is tried as a WAV.
  std::optional<PcmData> pcm = LooksLikeOgg(bytes) ? ParseOgg(bytes, error) : ParseWav(bytes, error);
  if (!pcm) {
    std::string after = ": ";
    after += error;
    warning = SilenceWarning("", path, after);
  }
  return pcm;
}

}  // namespace

AudioClip::AudioClip(std::vector<int16_t> samples, int sampleRate, int channels, std::string name)
    : sampleRate_(kDefaultRate), channels_(1), name_(std::move(name)) {
  Assign(std::move(samples), sampleRate, channels);
}

AudioClip::AudioClip(std::string path, Log& log, ReadLater)
    : sampleRate_(kDefaultRate), channels_(1), name_(std::move(path)), pendingLog_(&log) {}

AudioClip::~AudioClip() {
  if (uploader_) uploader_->ForgetClip(*this);
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::vector<int16_t> samples, int sampleRate, int channels,
                                              std::string name) {
  return std::make_shared<AudioClip>(std::move(samples), sampleRate, channels, std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(std::string path, Log& log) {
  return std::make_shared<AudioClip>(std::move(path), log, ReadLater{});
}

void AudioClip::Assign(std::vector<int16_t> samples, int sampleRate, int channels) const {
  samples_ = std::move(samples);
  sampleRate_ = sampleRate > 0 ? sampleRate : kDefaultRate;
  channels_ = channels == 2 ? 2 : 1;
  samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
}

void AudioClip::ReadFile() const {
  Log& log = *pendingLog_;
  pendingLog_ = nullptr;  // one attempt, so a bad file warns once
  std::string warning;
  std::optional<PcmData> pcm = ReadWav(name_, warning);
  if (!pcm) {
    log.Warning(warning);
    const auto frames = static_cast<size_t>(kSilentLength * kDefaultRate);
    Assign(std::vector<int16_t>(frames, 0), kDefaultRate, 1);
    return;
  }
  Assign(std::move(pcm->samples), pcm->sampleRate, pcm->channels);
}

float AudioClip::length() const { return static_cast<float>(static_cast<double>(frames()) / sampleRate()); }

}  // namespace eng
