// The desktop's sound output: SDL's own audio device and a mixer of our own (SdlMixer). The game
// has at most 20 voices; the mixer holds those and a few short buffers.
#ifndef __EMSCRIPTEN__
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlMixer.h"
#include "engine/scene/Log.h"
#include "engine/scene/Time.h"

namespace eng {

struct AudioSystem::Impl {
  Log& log;
  std::unique_ptr<SdlMixer> mixer;
  std::vector<AudioSource*> sources;  // those holding a voice
  std::vector<AudioClip*> clips;      // those a voice may read
  bool silent = false;                // never opens a device
  bool openFailed = false;            // tried once; stays silent

  explicit Impl(Log& l) : log(l) {}
  bool live() const { return mixer != nullptr; }
};

AudioSystem::AudioSystem(const Time& time, Log& log, bool silent) : time_(time), impl_(std::make_unique<Impl>(log)) {
  impl_->silent = silent;
}

SdlMixer* AudioSystem::mixer() const { return impl_->mixer.get(); }

bool AudioSystem::OpenDevice(int outputRate) {
  Impl& s = *impl_;
  if (s.live()) return true;
  if (s.silent || s.openFailed) return false;
  s.openFailed = true;  // one attempt: a missing device warns once
  std::string why;
  // At the clips' rate, so that only a pitch other than 1 resamples.
  s.mixer = SdlMixer::Open(outputRate, why);
  if (!s.mixer) {
    s.log.Warning("audio: no sound device could be opened (" + why + "); running silent");
    return false;
  }
  s.mixer->SetListenerGain(listenerVolume_);
  s.mixer->SetPaused(suspended_);
  return true;
}

AudioSystem::~AudioSystem() {
  Impl& s = *impl_;
  for (AudioSource* source : s.sources) {
    source->backendSource = 0;
    source->system_ = nullptr;
  }
  for (AudioClip* clip : s.clips) clip->uploader_ = nullptr;
  s.mixer.reset();  // closes the device: no callback reads a clip after this
}

void AudioSystem::SetListenerVolume(float volume) {
  listenerVolume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  if (impl_->live()) impl_->mixer->SetListenerGain(listenerVolume_);
}

bool AudioSystem::hasDevice() const { return impl_->live(); }

void AudioSystem::PlaySource(AudioSource& source) {
  Impl& s = *impl_;
  AudioClip& clip = *source.clip;
  if (!s.live() && (s.silent || s.openFailed)) return;  // nothing will sound: the clip need not be read
  if (clip.samples().empty()) return;
  if (!s.live() && !OpenDevice(clip.sampleRate())) return;
  if (clip.uploader_ && clip.uploader_ != this) return;  // read by another engine's device: play state only
  if (!clip.uploader_) {  // nothing to upload: the mixer reads the samples, and is told when they go
    clip.uploader_ = this;
    s.clips.push_back(&clip);
  }
  if (!source.backendSource) {
    source.backendSource = s.mixer->AddVoice();
    s.sources.push_back(&source);
  }
  // While suspended the device is paused: the voice waits and starts from its beginning on resume.
  s.mixer->Play(source.backendSource, clip.samples_.data(), clip.frames(), clip.channels(), clip.sampleRate(),
                std::max(source.pitch, AudioSource::kMinPitch), std::clamp(source.volume, 0.0f, 1.0f), source.loop);
}

void AudioSystem::StopSource(AudioSource& source) {
  if (impl_->live() && source.backendSource) impl_->mixer->Stop(source.backendSource);
}

void AudioSystem::ForgetSource(AudioSource& source) {
  Impl& s = *impl_;
  std::erase(s.sources, &source);
  if (s.live() && source.backendSource) s.mixer->RemoveVoice(source.backendSource);
  source.backendSource = 0;
  source.system_ = nullptr;
}

void AudioSystem::ForgetClip(AudioClip& clip) {
  Impl& s = *impl_;
  std::erase(s.clips, &clip);
  if (s.live()) s.mixer->StopSamples(clip.samples_.data());
  clip.backendBuffer = 0;
  clip.uploader_ = nullptr;
}

void AudioSystem::EndOfFrame() {
  Impl& s = *impl_;
  if (!s.live()) return;
  s.mixer->Poll(time_.unscaledTime(), s.log);
  // The play state is the clock rule; the device follows it, so a voice never outlives it.
  for (AudioSource* source : s.sources) {
    if (source->isPlaying()) s.mixer->SetGain(source->backendSource, std::clamp(source->volume, 0.0f, 1.0f));
    else s.mixer->Stop(source->backendSource);
  }
}

void AudioSystem::SetSuspended(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  // Pausing the device holds every voice where it is; those started meanwhile begin on resume.
  if (impl_->live()) impl_->mixer->SetPaused(suspended);
}

}  // namespace eng
#endif  // !__EMSCRIPTEN__
