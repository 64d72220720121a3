#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace eng {

class AudioSystem;

// Plays a clip. Without a sound device it still reports playing for the clip's length at its
// pitch (in unscaled engine time), so logic that waits for a sound behaves the same.
class AudioSource : public Behaviour<AudioSource> {
 public:
  using NoSubclasses = AudioSource;
  AudioSource() = default;
  // Copies the settings; the copy is not playing and gets its own backend source.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  AudioClipPtr clip;
  float pitch = 1.0f;   // playback speed; 0 or less counts as kMinPitch
  float volume = 1.0f;  // 0 to 1, times the listener volume; changes apply while playing
  bool loop = false;
  bool playOnAwake = false;

  // Starts the clip from its beginning (again, if it was playing). Does nothing without a clip.
  void Play();
  void Stop();
  // Play was called, Stop was not, and less than length / pitch unscaled seconds passed (always, when looping).
  bool isPlaying() const;

  static constexpr float kMinPitch = 0.01f;

  // Backend state (opaque here).
  uint32_t backendSource = 0;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  double Now() const;
  AudioSystem* system_ = nullptr;
  double playStartTime_ = -1.0;  // unscaled time of the last Play
  // Seconds the last Play lasts (length / pitch). When nothing is heard it is worked out only when
  // asked for (measuring a clip decodes it): until then it is below 0, and the clip and pitch wait.
  mutable float playLength_ = 0.0f;
  mutable AudioClipPtr playClip_;
  float playPitch_ = 1.0f;
};

}  // namespace eng
