#include "engine/audio/SdlMixer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/Log.h"

namespace eng {

namespace {

constexpr int kDefaultRate = 48000;
constexpr int kDeviceFrames = 512;  // about 11 ms at 48 kHz: short enough for a tap's sound
// Pieces put into a voice's stream: SDL 2.26 loses most of a large piece that it upsamples.
constexpr int64_t kFeedFrames = 128;
constexpr int kOutChannels = 2;
constexpr double kRetrySeconds = 1.0;

}  // namespace

struct SdlMixer::Voice {
  const int16_t* samples = nullptr;
  int64_t frames = 0;
  int channels = 1;
  int rate = 0;
  float pitch = 1.0f;
  float gain = 1.0f;
  bool loop = false;
  bool playing = false;
  bool flushed = false;  // the whole clip is in the stream
  int64_t fed = 0;       // frames of the clip put into the stream so far
  SDL_AudioStream* stream = nullptr;
  int streamIn = 0, streamChannels = 0, streamOut = 0;  // what the stream converts

  ~Voice() {
    if (stream) SDL_FreeAudioStream(stream);
  }
  // The rate the clip is read at: its own times the pitch.
  int InRate() const {
    const double r = std::round(static_cast<double>(rate) * static_cast<double>(pitch));
    return static_cast<int>(std::clamp(r, 1.0, 1.0e7));
  }
  // A stream from the clip at its pitch to the device's rate; an empty one when it fits already.
  bool MakeStream(int outRate) {
    const int in = InRate();
    if (stream && streamIn == in && streamChannels == channels && streamOut == outRate) {
      SDL_AudioStreamClear(stream);
      return true;
    }
    if (stream) SDL_FreeAudioStream(stream);
    stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), in, AUDIO_F32SYS, kOutChannels, outRate);
    streamIn = in;
    streamChannels = channels;
    streamOut = outRate;
    return stream != nullptr;
  }
  // Clip frames waiting in the stream, not yet heard.
  int64_t Buffered() const {
    if (!stream || streamOut <= 0) return 0;
    const double out = SDL_AudioStreamAvailable(stream) / static_cast<double>(sizeof(float) * kOutChannels);
    return static_cast<int64_t>(out * streamIn / streamOut);
  }
};

std::unique_ptr<SdlMixer> SdlMixer::Open(int rate, std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlMixer> mixer(new SdlMixer());
  mixer->wantedRate_ = rate > 0 ? rate : kDefaultRate;
  if (!mixer->OpenDevice()) {
    why = SDL_GetError();
    return nullptr;  // the destructor quits the subsystem again
  }
  return mixer;
}

SdlMixer::~SdlMixer() {
  if (device_) SDL_CloseAudioDevice(device_);  // waits for a callback under way
  voices_.clear();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixer::OpenDevice() {
  SDL_AudioSpec want{}, have{};
  want.freq = wantedRate_;
  want.format = AUDIO_F32SYS;
  want.channels = kOutChannels;
  want.samples = kDeviceFrames;
  want.callback = &SdlMixer::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) return false;
  // Opened paused: no callback runs yet, so the voices can be set up for the new device here.
  if (have.freq != rate_) {
    for (auto& v : voices_) {
      if (!v || !v->playing) continue;
      v->fed = std::max<int64_t>(0, v->fed - v->Buffered());
      v->flushed = false;
      if (!v->MakeStream(have.freq)) v->playing = false;
    }
  }
  rate_ = have.freq;
  scratch_.assign(static_cast<size_t>(std::max<int>(have.samples, kDeviceFrames)) * kOutChannels, 0.0f);
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
  return true;
}

void SdlMixer::Lock() const {
  if (device_) SDL_LockAudioDevice(device_);
}

void SdlMixer::Unlock() const {
  if (device_) SDL_UnlockAudioDevice(device_);
}

SdlMixer::Voice* SdlMixer::Find(uint32_t voice) {
  if (voice == 0 || voice > voices_.size()) return nullptr;
  return voices_[voice - 1].get();
}

const SdlMixer::Voice* SdlMixer::Find(uint32_t voice) const {
  if (voice == 0 || voice > voices_.size()) return nullptr;
  return voices_[voice - 1].get();
}

uint32_t SdlMixer::AddVoice() {
  Lock();
  auto free = std::find(voices_.begin(), voices_.end(), nullptr);
  if (free == voices_.end()) free = voices_.insert(voices_.end(), nullptr);
  *free = std::make_unique<Voice>();
  const auto number = static_cast<uint32_t>(free - voices_.begin()) + 1;
  Unlock();
  return number;
}

void SdlMixer::RemoveVoice(uint32_t voice) {
  Lock();
  if (Find(voice)) voices_[voice - 1].reset();
  Unlock();
}

void SdlMixer::Play(uint32_t voice, const int16_t* samples, int64_t frames, int channels, int rate, float pitch,
                    float gain, bool loop) {
  Lock();
  if (Voice* v = Find(voice)) {
    v->samples = samples;
    v->frames = frames;
    v->channels = channels == 2 ? 2 : 1;
    v->rate = rate;
    v->pitch = pitch;
    v->gain = gain;
    v->loop = loop;
    v->fed = 0;
    v->flushed = false;
    v->playing = samples && frames > 0 && v->MakeStream(rate_);
  }
  Unlock();
}

void SdlMixer::Stop(uint32_t voice) {
  Lock();
  if (Voice* v = Find(voice)) v->playing = false;
  Unlock();
}

void SdlMixer::SetGain(uint32_t voice, float gain) {
  Lock();
  if (Voice* v = Find(voice)) v->gain = gain;
  Unlock();
}

void SdlMixer::StopSamples(const int16_t* samples) {
  Lock();
  for (auto& v : voices_)
    if (v && v->samples == samples) {
      v->playing = false;
      v->samples = nullptr;
    }
  Unlock();
}

void SdlMixer::SetListenerGain(float gain) {
  Lock();
  listenerGain_ = gain;
  Unlock();
}

void SdlMixer::SetPaused(bool paused) {
  paused_ = paused;
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

SdlMixer::VoiceInfo SdlMixer::Info(uint32_t voice) const {
  VoiceInfo info;
  Lock();
  if (const Voice* v = Find(voice)) info = {v->playing, v->pitch, v->gain};
  Unlock();
  return info;
}

int SdlMixer::voiceCount() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return v != nullptr; }));
}

int64_t SdlMixer::framesMixed() const {
  Lock();
  const int64_t n = framesMixed_;
  Unlock();
  return n;
}

bool SdlMixer::Poll(double now, Log& log) {
  if (!lost_) {
    if (!device_ || SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) return false;
    // SDL marks a device that went away as stopped; its callback runs no more.
    log.Warning("audio: the sound device went away; opening it again");
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    lost_ = true;
    nextTry_ = now;
  }
  if (now < nextTry_) return false;
  if (!OpenDevice()) {
    nextTry_ = now + kRetrySeconds;
    return false;
  }
  lost_ = false;
  log.Info("audio: the sound device is open again");
  return true;
}

void SdlMixer::Callback(void* self, Uint8* stream, int length) {
  auto* mixer = static_cast<SdlMixer*>(self);
  mixer->Mix(reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float) * kOutChannels));
}

void SdlMixer::Mix(float* out, int frames) {
  const size_t count = static_cast<size_t>(frames) * kOutChannels;
  std::fill(out, out + count, 0.0f);
  if (scratch_.size() < count) scratch_.resize(count);
  const int bytes = static_cast<int>(count * sizeof(float));
  for (auto& slot : voices_) {
    Voice* v = slot.get();
    if (!v || !v->playing) continue;
    // Feed the stream a piece at a time until it holds what this callback needs.
    while (!v->flushed && SDL_AudioStreamAvailable(v->stream) < bytes) {
      const int64_t n = std::min(kFeedFrames, v->frames - v->fed);
      if (n > 0 && SDL_AudioStreamPut(v->stream, v->samples + v->fed * v->channels,
                                      static_cast<int>(n * v->channels * static_cast<int64_t>(sizeof(int16_t)))) != 0) {
        v->playing = false;
        break;
      }
      v->fed += n;
      if (v->fed < v->frames) continue;
      if (v->loop) {
        v->fed = 0;
      } else {
        SDL_AudioStreamFlush(v->stream);
        v->flushed = true;
      }
    }
    if (!v->playing) continue;
    const int got = SDL_AudioStreamGet(v->stream, scratch_.data(), bytes);
    const size_t n = got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0;
    const float gain = v->channels == 1 ? v->gain * kMonoPan : v->gain;
    for (size_t i = 0; i < n; ++i) out[i] += scratch_[i] * gain;
    if (got < bytes && v->flushed) v->playing = false;  // the clip has run out
  }
  for (size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i] * listenerGain_, -1.0f, 1.0f);
  framesMixed_ += frames;
}

}  // namespace eng
