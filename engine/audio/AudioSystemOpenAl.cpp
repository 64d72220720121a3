// The browser's sound output: OpenAL over WebAudio. (The desktop plays through SDL's own device,
// AudioSystemSdl.cpp: OpenAL Soft's context holds 256 voices and its library pulls in a sound
// server client and codecs, several megabytes for the game's 20 voices.)
#ifdef __EMSCRIPTEN__
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Log.h"

namespace eng {

struct AudioSystem::Impl {
  Log& log;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::vector<AudioSource*> sources;  // those holding an AL source
  std::vector<AudioClip*> clips;      // those holding an AL buffer
  std::vector<AudioSource*> held;     // voices to go on with when the suspension ends
  bool warnedAboutAl = false;
  bool silent = false;      // never opens a device
  bool openFailed = false;  // tried once; stays silent

  explicit Impl(Log& l) : log(l) {}

  void Hold(AudioSource& source) {
    if (std::find(held.begin(), held.end(), &source) == held.end()) held.push_back(&source);
  }
  void Release(AudioSource& source) { std::erase(held, &source); }

  bool live() const { return context != nullptr; }
  // Several engines may each have a device (tests do); calls go to this one's context.
  void MakeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }
  // One warning the first time OpenAL reports an error; the play state does not depend on it.
  void CheckAl(const char* what) {
    const ALenum err = alGetError();
    if (err == AL_NO_ERROR || warnedAboutAl) return;
    warnedAboutAl = true;
    log.Warning(std::string("audio: OpenAL error ") + std::to_string(err) + " in " + what);
  }
};

AudioSystem::AudioSystem(const Time& time, Log& log, bool silent) : time_(time), impl_(std::make_unique<Impl>(log)) {
  impl_->silent = silent;
}

bool AudioSystem::OpenDevice(int outputRate) {
  Impl& s = *impl_;
  if (s.live()) return true;
  if (s.silent || s.openFailed) return false;
  s.openFailed = true;  // one attempt: a missing device warns once
  s.device = alcOpenDevice(nullptr);
  if (!s.device) {
    s.log.Warning("audio: no sound device could be opened; running silent");
    return false;
  }
  // Output at the clips' rate, so that nothing is resampled; the browser's OpenAL refuses a
  // context with attributes it does not know.
  const ALCint attributes[] = {outputRate > 0 ? ALC_FREQUENCY : 0, outputRate, 0};
  s.context = alcCreateContext(s.device, attributes);
  if (!s.context || !alcMakeContextCurrent(s.context)) {
    s.log.Warning("audio: the sound device gave no context; running silent");
    if (s.context) alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
    return false;
  }
  alListenerf(AL_GAIN, listenerVolume_);
  return true;
}

AudioSystem::~AudioSystem() {
  Impl& s = *impl_;
  if (s.live()) s.MakeCurrent();
  // Sources first: a buffer still attached to a source cannot be deleted.
  for (AudioSource* source : s.sources) {
    if (s.live()) {
      alSourceStop(source->backendSource);
      alDeleteSources(1, &source->backendSource);
    }
    source->backendSource = 0;
    source->system_ = nullptr;
  }
  for (AudioClip* clip : s.clips) {
    if (s.live()) alDeleteBuffers(1, &clip->backendBuffer);
    clip->backendBuffer = 0;
    clip->uploader_ = nullptr;
  }
  if (s.live()) {
    if (alcGetCurrentContext() == s.context) alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
  }
}

void AudioSystem::SetListenerVolume(float volume) {
  listenerVolume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  if (!impl_->live()) return;
  impl_->MakeCurrent();
  alListenerf(AL_GAIN, listenerVolume_);
}

bool AudioSystem::hasDevice() const { return impl_->live(); }

void AudioSystem::PlaySource(AudioSource& source) {
  Impl& s = *impl_;
  AudioClip& clip = *source.clip;
  if (!s.live() && (s.silent || s.openFailed)) return;  // nothing will sound: the clip need not be read
  if (clip.samples().empty()) return;
  if (!s.live() && !OpenDevice(clip.sampleRate())) return;
  if (clip.uploader_ && clip.uploader_ != this) return;  // uploaded to another engine's device: play state only
  s.MakeCurrent();
  if (!clip.uploader_) {
    alGenBuffers(1, &clip.backendBuffer);
    const ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(clip.backendBuffer, format, clip.samples().data(),
                 static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)), clip.sampleRate());
    clip.uploader_ = this;
    s.clips.push_back(&clip);
  }
  if (!source.backendSource) {
    alGenSources(1, &source.backendSource);
    s.sources.push_back(&source);
  }
  const ALuint id = source.backendSource;
  alSourceStop(id);
  alSourcei(id, AL_BUFFER, static_cast<ALint>(clip.backendBuffer));
  alSourcef(id, AL_PITCH, std::max(source.pitch, AudioSource::kMinPitch));
  alSourcef(id, AL_GAIN, std::clamp(source.volume, 0.0f, 1.0f));
  alSourcei(id, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
  if (suspended_) {
    s.Hold(source);  // starts from its beginning on resume
    return;
  }
  alSourcePlay(id);
  s.CheckAl("play");
}

void AudioSystem::StopSource(AudioSource& source) {
  impl_->Release(source);
  if (!impl_->live() || !source.backendSource) return;
  impl_->MakeCurrent();
  alSourceStop(source.backendSource);
}

void AudioSystem::ForgetSource(AudioSource& source) {
  Impl& s = *impl_;
  s.sources.erase(std::remove(s.sources.begin(), s.sources.end(), &source), s.sources.end());
  s.Release(source);
  if (s.live() && source.backendSource) {
    s.MakeCurrent();
    alSourceStop(source.backendSource);
    alDeleteSources(1, &source.backendSource);
  }
  source.backendSource = 0;
  source.system_ = nullptr;
}

void AudioSystem::ForgetClip(AudioClip& clip) {
  Impl& s = *impl_;
  s.clips.erase(std::remove(s.clips.begin(), s.clips.end(), &clip), s.clips.end());
  if (s.live() && clip.backendBuffer) {
    s.MakeCurrent();
    // A source whose clip was swapped may still hold this buffer; let go of it first.
    for (AudioSource* source : s.sources) {
      ALint attached = 0;
      alGetSourcei(source->backendSource, AL_BUFFER, &attached);
      if (static_cast<ALuint>(attached) == clip.backendBuffer) {
        alSourceStop(source->backendSource);
        alSourcei(source->backendSource, AL_BUFFER, 0);
      }
    }
    alDeleteBuffers(1, &clip.backendBuffer);
    s.CheckAl("buffer release");
  }
  clip.backendBuffer = 0;
  clip.uploader_ = nullptr;
}

void AudioSystem::EndOfFrame() {
  Impl& s = *impl_;
  if (!s.live() || s.sources.empty()) return;
  s.MakeCurrent();
  // The play state is the clock rule; the device follows it, so a voice never outlives it.
  for (AudioSource* source : s.sources) {
    const ALuint id = source->backendSource;
    if (source->isPlaying()) {
      alSourcef(id, AL_GAIN, std::clamp(source->volume, 0.0f, 1.0f));
      continue;
    }
    s.Release(*source);
    ALint state = AL_STOPPED;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(id);
  }
}

void AudioSystem::SetSuspended(bool suspended) {
  Impl& s = *impl_;
  if (suspended == suspended_) return;
  suspended_ = suspended;
  if (!s.live()) return;
  s.MakeCurrent();
  if (suspended) {
    for (AudioSource* source : s.sources) {
      ALint state = AL_STOPPED;
      alGetSourcei(source->backendSource, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) continue;
      alSourcePause(source->backendSource);
      s.Hold(*source);
    }
    s.CheckAl("pause");
    return;
  }
  // Paused voices go on where they stopped; those started while suspended begin now.
  for (AudioSource* source : s.held) alSourcePlay(source->backendSource);
  s.held.clear();
  s.CheckAl("resume");
}

}  // namespace eng
#endif  // __EMSCRIPTEN__
