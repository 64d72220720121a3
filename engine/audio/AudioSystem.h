#pragma once
#include <memory>

#include "engine/scene/EngineSystem.h"

namespace eng {

class AudioClip;
class AudioSource;
class SdlMixer;
class Log;
class Time;

// Sound output, or silent when there is no device (or when asked to be). The desktop plays through
// SDL's own audio device with a small mixer of its own (SdlMixer, AudioSystemSdl.cpp), and opens a
// device that went away again; the browser plays over its OpenAL (AudioSystemOpenAl.cpp).
// One global listener volume scales every source. Sources keep their play state by clip length
// either way (see AudioSource::isPlaying).
class AudioSystem : public EngineSystem {
 public:
  // silent: never open a device (headless runs). Otherwise the default device is opened when the
  // first sound plays (a run that never plays one never pays for the mixer); when none opens, one
  // warning is logged and the system runs silent.
  AudioSystem(const Time& time, Log& log, bool silent);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // 0 (mute) to 1; values outside are clamped.
  void SetListenerVolume(float volume);
  float ListenerVolume() const { return listenerVolume_; }
  // A device is open (after the first sound, or OpenDevice).
  bool hasDevice() const;
  // Opens the device now, at `outputRate` Hz (the rate of the clips it will play, so the mixer
  // never resamples; <= 0: the device's own). True when a device is open; false when silent.
  bool OpenDevice(int outputRate = 0);
  const Time& time() const { return time_; }
  // Suspended (the window lost focus, the page is hidden): every voice that is playing pauses
  // where it is, and a sound started meanwhile waits; resuming goes on with exactly those. The
  // play state is untouched (the host stops the clock meanwhile), and a silent system only keeps
  // the flag.
  void SetSuspended(bool suspended);
  bool suspended() const { return suspended_; }

  // Stops backend voices whose play state has ended and applies volume changes.
  void EndOfFrame() override;

  struct Impl;
  Impl* impl() { return impl_.get(); }
#ifndef __EMSCRIPTEN__
  // The desktop's mixer once the device is open, else nullptr (tests look at its voices).
  SdlMixer* mixer() const;
#endif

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
  bool suspended_ = false;
};

}  // namespace eng
