#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace eng {

class AudioSystem;

// Plays a clip. Without a sound device it still reports playing for the clip's length at its
// pitch (in unscaled engine time), so logic that waits for a sound behaves the same.
class AudioSource : public Behaviour<AudioSource> {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  AudioClipPtr clip;
  float pitch = 1.0f;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;

  void Play();
  void Stop();
  bool isPlaying() const;

  // Backend state (opaque here).
  uint32_t backendSource = 0;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;
  double playStartTime_ = -1.0;  // unscaled time of the last Play
  float playLength_ = 0.0f;      // seconds the last Play lasts (length / pitch)
};

}  // namespace eng
