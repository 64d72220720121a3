#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioSystem;
class Log;

// A sound: 16-bit PCM samples. The audio backend uploads it on first play.
class AudioClip {
 public:
  // Mono or stereo (anything else is taken as mono); a partial last frame is dropped.
  AudioClip(std::vector<int16_t> samples, int sampleRate, int channels, std::string name);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  static std::shared_ptr<AudioClip> FromPcm(std::vector<int16_t> samples, int sampleRate, int channels,
                                            std::string name);
  // Loads a PCM WAV file; on failure logs one warning and returns a short silent clip.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path, Log& log);
  // Length of the silent clip that stands in for a file that could not be read, in seconds.
  static constexpr float kSilentLength = 0.05f;

  // Length in seconds at pitch 1.
  float length() const;
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // Sample frames (one sample per channel each).
  int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
  const std::vector<int16_t>& samples() const { return samples_; }
  const std::string& name() const { return name_; }

  // Backend-owned buffer id (0 when not uploaded).
  uint32_t backendBuffer = 0;

 private:
  friend class AudioSystem;
  std::vector<int16_t> samples_;
  int sampleRate_;
  int channels_;
  std::string name_;
  AudioSystem* uploader_ = nullptr;  // the live system that holds backendBuffer
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace eng
