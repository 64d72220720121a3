#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_audio.h>

namespace eng {

class Log;

// Sound output through SDL's own audio device: a few voices of 16-bit PCM mixed in SDL's callback
// into float stereo, each voice resampled for its pitch by an SDL audio stream that is fed a short
// piece of the clip at a time, so memory stays at a few buffers whatever the clips' length. Holds
// no more than the voices the game plays. A device that goes away (headphones pulled, the sound
// server restarted) is noticed at the next Poll and opened again; every voice goes on from where
// it was heard last.
// Calls come from the game thread; the callback runs on SDL's audio thread under the device lock.
class SdlMixer {
 public:
  // A mono voice is heard on both sides at this gain: a centred source as OpenAL pans it to
  // stereo (measured on OpenAL Soft 1.19), so that the game sounds as loud as it did over OpenAL.
  static constexpr float kMonoPan = 0.5957f;

  // Opens the default output at `rate` Hz (<= 0: 48000), or returns nullptr (SDL's error in `why`).
  static std::unique_ptr<SdlMixer> Open(int rate, std::string& why);
  ~SdlMixer();
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  // A voice number for a new voice (never 0); it stays silent until Play.
  uint32_t AddVoice();
  void RemoveVoice(uint32_t voice);
  // Starts `samples` (interleaved, `channels` of 1 or 2, at `rate` Hz; they must stay alive until
  // the voice stops or is given other samples) from their beginning.
  void Play(uint32_t voice, const int16_t* samples, int64_t frames, int channels, int rate, float pitch, float gain,
            bool loop);
  void Stop(uint32_t voice);
  void SetGain(uint32_t voice, float gain);
  // Stops every voice that plays these samples (their owner is going away).
  void StopSamples(const int16_t* samples);
  void SetListenerGain(float gain);
  // Paused output keeps every voice where it is.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  struct VoiceInfo {
    bool playing = false;  // started and not yet run out or stopped (paused output included)
    float pitch = 0.0f;
    float gain = 0.0f;
  };
  VoiceInfo Info(uint32_t voice) const;
  // Voices made and not removed.
  int voiceCount() const;
  float listenerGain() const { return listenerGain_; }

  // Checks that the device is still there, and opens it again when it went away (at most once a
  // second while none opens). Returns true when the device was opened again by this call.
  bool Poll(double now, Log& log);
  // The device is gone and not yet opened again.
  bool lost() const { return lost_; }
  SDL_AudioDeviceID device() const { return device_; }
  int rate() const { return rate_; }
  // Sample frames the callback has mixed since the device opened (any device), for tests.
  int64_t framesMixed() const;

  // Mixes `frames` stereo frames into `out` as the callback does (under the device lock).
  void Mix(float* out, int frames);

 private:
  struct Voice;
  SdlMixer() = default;
  bool OpenDevice();
  static void Callback(void* self, Uint8* stream, int length);
  Voice* Find(uint32_t voice);
  const Voice* Find(uint32_t voice) const;
  void Lock() const;
  void Unlock() const;

  SDL_AudioDeviceID device_ = 0;
  int wantedRate_ = 48000;
  int rate_ = 48000;  // what the device gave
  bool paused_ = false;
  bool lost_ = false;
  double nextTry_ = 0.0;
  float listenerGain_ = 1.0f;
  std::vector<std::unique_ptr<Voice>> voices_;  // slot i is voice number i + 1; null when free
  std::vector<float> scratch_;                  // one voice's resampled piece
  int64_t framesMixed_ = 0;
};

}  // namespace eng
