#include "engine/audio/AudioClip.h"

#include <fstream>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavReader.h"
#include "engine/scene/Log.h"

namespace eng {
namespace {

constexpr int kDefaultRate = 44100;
constexpr std::streamoff kMaxFileBytes = 256LL << 20;  // far above any sound the game ships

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

// The decoded file, or nothing with the warning to log.
std::optional<PcmData> ReadWav(const std::string& path, std::string& warning) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    warning = SilenceWarning("cannot open ", path, "");
    return std::nullopt;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFileBytes) {
    warning = SilenceWarning("", path, " is too large or unreadable");
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    warning = SilenceWarning("cannot read ", path, "");
    return std::nullopt;
  }
  std::string error;
  std::optional<PcmData> pcm = ParseWav(bytes, error);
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

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, Log& log) {
  return std::make_shared<AudioClip>(path, log, ReadLater{});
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
