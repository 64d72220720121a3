#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

// Samples decoded from a WAV file, as 16-bit PCM.
struct PcmData {
  std::vector<int16_t> samples;  // interleaved
  int sampleRate = 0;
  int channels = 0;
};

// Decodes a RIFF/WAVE file held in memory with SDL's WAV reader (integer PCM of 8 to 32 bits, float,
// ADPCM, mu-law, A-law; also in the extensible header), converted to 16-bit samples at the file's
// own rate. Mono or stereo only. Returns nothing and sets `error` for anything else, including
// truncated files and files without samples.
std::optional<PcmData> ParseWav(std::span<const uint8_t> bytes, std::string& error);

}  // namespace eng
