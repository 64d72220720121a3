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

AudioSource::~AudioSource() = default;

void AudioSource::Play() {
  if (!clip || !system_) return;
  playStartTime_ = system_->time().unscaledTime();
  playLength_ = clip->length() / (pitch > 0.001f ? pitch : 0.001f);
}

void AudioSource::Stop() { playStartTime_ = -1.0; }

bool AudioSource::isPlaying() const {
  if (playStartTime_ < 0.0 || !system_) return false;
  return loop || system_->time().unscaledTime() - playStartTime_ < playLength_;
}

void AudioSource::Awake() {
  system_ = engine().system<AudioSystem>();
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace eng
