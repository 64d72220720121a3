#pragma once
#include <memory>

#include "engine/scene/EngineSystem.h"

namespace eng {

class Log;
class Time;

// Sound output over OpenAL Soft, or silent when there is no device (or when asked to be).
// One global listener volume scales every source.
class AudioSystem : public EngineSystem {
 public:
  // silent: never open a device (headless runs).
  AudioSystem(const Time& time, Log& log, bool silent);
  ~AudioSystem() override;

  void SetListenerVolume(float volume);
  float ListenerVolume() const { return listenerVolume_; }
  bool hasDevice() const;
  const Time& time() const { return time_; }

  void EndOfFrame() override;

  struct Impl;
  Impl* impl() { return impl_.get(); }

 private:
  const Time& time_;
  std::unique_ptr<Impl> impl_;
  float listenerVolume_ = 1.0f;
};

}  // namespace eng
