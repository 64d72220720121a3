/*
 * Keeps the play state by the clock rather than by the device: Play notes a start time and a
 * length, and isPlaying compares them with unscaled time. The audio system, fetched in Awake, is
 * only told to start, stop or forget the voice.
 */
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
  // The floor also keeps the length division away from zero.
  playPitch_ = pitch > kMinPitch ? pitch : kMinPitch;
  if (engine().showsNothing()) {
    // Holding the clip here keeps the later measurement right even if the public clip is swapped.
    playClip_ = clip;
    playLength_ = -1.0f;
  } else {
    playLength_ = clip->length() / playPitch_;
  }
  if (system_) system_->PlaySource(*this);
}

void AudioSource::Stop() {
  playStartTime_ = -1.0;
  if (system_) system_->StopSource(*this);
}

bool AudioSource::isPlaying() const {
  if (playStartTime_ < 0.0) return false;
  if (loop) return true;
  if (playLength_ < 0.0f) {
    // A 0.5 s clip at pitch 2 gives 0.25 s.
    playLength_ = playClip_->length() / playPitch_;
    playClip_.reset();
  }
  return Now() - playStartTime_ < playLength_;
}

void AudioSource::Awake() {
  system_ = engine().system<AudioSystem>();
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace eng
