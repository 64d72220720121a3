#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioSystem;
class Log;

// A sound: 16-bit PCM samples. The audio backend uploads it on first play. A clip from LoadWav
// reads its file only when first played or measured, so sounds of themes never chosen cost
// neither start-up time nor memory. One game thread: no locking.
class AudioClip {
  struct ReadLater {  // only LoadWav makes clips that read their file late
    explicit ReadLater() = default;
  };

 public:
  // Mono or stereo (anything else is taken as mono); a partial last frame is dropped.
  AudioClip(std::vector<int16_t> samples, int sampleRate, int channels, std::string name);
  // A clip that reads the WAV at `path` on first use; `log` must outlive that first use.
  AudioClip(std::string path, Log& log, ReadLater);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  static std::shared_ptr<AudioClip> FromPcm(std::vector<int16_t> samples, int sampleRate, int channels,
                                            std::string name);
  // A WAV or Ogg Vorbis clip (told apart by its first bytes) named after the path, read on first use
  // of its samples or length. A file that cannot be read then logs one warning and the clip becomes a
  // short silence.
  static std::shared_ptr<AudioClip> LoadWav(std::string path, Log& log);
  // Length of the silent clip that stands in for a file that could not be read, in seconds.
  static constexpr float kSilentLength = 0.05f;

  // Length in seconds at pitch 1.
  float length() const;
  int sampleRate() const {
    ReadIfPending();
    return sampleRate_;
  }
  int channels() const {
    ReadIfPending();
    return channels_;
  }
  // Sample frames (one sample per channel each).
  int64_t frames() const {
    ReadIfPending();
    return static_cast<int64_t>(samples_.size()) / channels_;
  }
  const std::vector<int16_t>& samples() const {
    ReadIfPending();
    return samples_;
  }
  const std::string& name() const { return name_; }
  // True while a WAV clip has not read its file yet.
  bool pending() const { return pendingLog_ != nullptr; }

  // Backend-owned buffer id (0 when not uploaded).
  uint32_t backendBuffer = 0;

 private:
  friend class AudioSystem;
  void ReadIfPending() const {
    if (pendingLog_) ReadFile();
  }
  void ReadFile() const;
  void Assign(std::vector<int16_t> samples, int sampleRate, int channels) const;

  // Mutable: a late read fills them in from const accessors.
  mutable std::vector<int16_t> samples_;
  mutable int sampleRate_;
  mutable int channels_;
  std::string name_;
  mutable Log* pendingLog_ = nullptr;  // where a late read reports a bad file; null once read
  AudioSystem* uploader_ = nullptr;    // the live system that holds backendBuffer
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace eng
