/*
 * Turns a WAV file in memory into interleaved 16-bit samples. SDL parses it; the decoded bytes are
 * copied to a work buffer, converted there in place when needed, then copied into the result.
 * Channels and rate stay as they were.
 */
#include "engine/audio/WavReader.h"

#include <SDL.h>

#include <climits>
#include <cstring>
#include <memory>

namespace eng {
namespace {

// SDL allocates the loaded samples, so they must go back through SDL_FreeWAV, not delete.
struct WavBufferFree {
  void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

}  // namespace

std::optional<PcmData> ParseWav(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "too large";
    return std::nullopt;
  }
  // A cut-off file is a broken file, not a shorter sound (SDL would otherwise keep what is there).
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_AudioSpec wav{};  // the file's own sample format
  Uint8* raw = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close the stream, even when the load fails.
  if (!stream || !SDL_LoadWAV_RW(stream, 1, &wav, &raw, &length)) {
    error = SDL_GetError();
    if (error.empty()) error = "not a readable WAV file";
    return std::nullopt;
  }
  const std::unique_ptr<Uint8, WavBufferFree> decoded(raw);
  if (wav.channels != 1 && wav.channels != 2) {
    error = std::to_string(wav.channels) + " channels (mono or stereo only)";
    return std::nullopt;
  }
  if (wav.freq <= 0) {
    error = "bad sample rate " + std::to_string(wav.freq);
    return std::nullopt;
  }

  SDL_AudioCVT convert;
  // Gives 0 when the samples are 16-bit already, 1 when a conversion is needed, and a negative
  // number on failure.
  const int built =
      SDL_BuildAudioCVT(&convert, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels, wav.freq);
  if (built < 0) {
    error = SDL_GetError();
    return std::nullopt;
  }
  // The conversion runs in place, so the buffer needs room for the growth: 1000 bytes of 8-bit
  // samples become 2000.
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(built ? convert.len_mult : 1));
  if (length > 0) std::memcpy(work.data(), decoded.get(), length);
  size_t outBytes = length;
  if (built == 1) {
    convert.buf = work.data();
    convert.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&convert) != 0) {
      error = SDL_GetError();
      return std::nullopt;
    }
    outBytes = static_cast<size_t>(convert.len_cvt);
  }

  // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo hold 2 whole frames.
  const size_t frames = outBytes / (sizeof(int16_t) * static_cast<size_t>(wav.channels));
  if (frames == 0) {
    error = "no samples";
    return std::nullopt;
  }
  PcmData pcm;
  pcm.sampleRate = wav.freq;
  pcm.channels = wav.channels;
  pcm.samples.resize(frames * static_cast<size_t>(wav.channels));
  std::memcpy(pcm.samples.data(), work.data(), pcm.samples.size() * sizeof(int16_t));
  return pcm;
}

}  // namespace eng
