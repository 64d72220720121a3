#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/audio/WavReader.h"

namespace eng {

// True when `bytes` start like an Ogg stream ("OggS"), so the sound is read as Ogg Vorbis.
bool LooksLikeOgg(std::span<const uint8_t> bytes);

// Decodes an Ogg Vorbis file held in memory with stb_vorbis into 16-bit PCM at the file's own rate;
// the sample count is the stream's own (its last granule position). Mono or stereo, and at most
// kMaxOggSeconds long. Returns nothing and sets `error` for anything else, including files that
// are cut off, hold no samples or are not Vorbis.
std::optional<PcmData> ParseOgg(std::span<const uint8_t> bytes, std::string& error);

// A sound effect is seconds long; a longer stream is refused before it fills the memory.
inline constexpr int kMaxOggSeconds = 600;

}  // namespace eng
