#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Log;

// A sound: 16-bit PCM samples. The audio backend uploads it on first play.
class AudioClip {
 public:
  AudioClip(std::vector<int16_t> samples, int sampleRate, int channels, std::string name);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  static std::shared_ptr<AudioClip> FromPcm(std::vector<int16_t> samples, int sampleRate, int channels,
                                            std::string name);
  // Loads a PCM WAV file; on failure logs one warning and returns a short silent clip.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path, Log& log);

  // Length in seconds at pitch 1.
  float length() const;
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  const std::vector<int16_t>& samples() const { return samples_; }
  const std::string& name() const { return name_; }

  // Backend-owned buffer id (0 when not uploaded).
  uint32_t backendBuffer = 0;

 private:
  std::vector<int16_t> samples_;
  int sampleRate_;
  int channels_;
  std::string name_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace eng
