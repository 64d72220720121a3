#pragma once
#include <memory>

#include "engine/scene/EngineSystem.h"

namespace eng {

class AudioClip;
class AudioSource;
class Log;
class Time;

// Sound output over OpenAL Soft, or silent when there is no device (or when asked to be).
// One global listener volume scales every source. Sources keep their play state by clip length
// either way (see AudioSource::isPlaying).
class AudioSystem : public EngineSystem {
 public:
  // silent: never open a device (headless runs). Otherwise opens the default device; when none
  // opens, logs one warning and runs silent.
  AudioSystem(const Time& time, Log& log, bool silent);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // 0 (mute) to 1; values outside are clamped.
  void SetListenerVolume(float volume);
  float ListenerVolume() const { return listenerVolume_; }
  bool hasDevice() const;
  const Time& time() const { return time_; }

  // Stops backend voices whose play state has ended and applies volume changes.
  void EndOfFrame() override;

  struct Impl;
  Impl* impl() { return impl_.get(); }

 private:
  friend class AudioClip;
  friend class AudioSource;
  // Backend work for sources and clips; none of it happens without a device.
  void PlaySource(AudioSource& source);
  void StopSource(AudioSource& source);
  void ForgetSource(AudioSource& source);  // the source is going away
  void ForgetClip(AudioClip& clip);        // the clip is going away

  const Time& time_;
  std::unique_ptr<Impl> impl_;
  float listenerVolume_ = 1.0f;
};

}  // namespace eng
