#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/Engine.h"

namespace eng {

AudioSource::AudioSource(const AudioSource& other)
    : Behaviour<AudioSource>(other),
      clip(other.clip),
      pitch(other.pitch),
      volume(other.volume),
      loop(other.loop),
      playOnAwake(other.playOnAwake) {}

AudioSource::~AudioSource() {
  if (system_) system_->ForgetSource(*this);
}

double AudioSource::Now() const { return engine().time().unscaledTime(); }

void AudioSource::Play() {
  if (!clip) return;
  playStartTime_ = Now();
  playLength_ = clip->length() / (pitch > kMinPitch ? pitch : kMinPitch);
  if (system_) system_->PlaySource(*this);
}

void AudioSource::Stop() {
  playStartTime_ = -1.0;
  if (system_) system_->StopSource(*this);
}

bool AudioSource::isPlaying() const {
  if (playStartTime_ < 0.0) return false;
  return loop || Now() - playStartTime_ < playLength_;
}

void AudioSource::Awake() {
  system_ = engine().system<AudioSystem>();
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace eng
