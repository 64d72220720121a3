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

// Decodes a RIFF/WAVE file held in memory: integer PCM, 8 or 16 bits, mono or stereo (also in the
// extensible header). Unknown chunks are skipped. Returns nothing and sets `error` for anything
// else, including truncated files.
std::optional<PcmData> ParseWav(std::span<const uint8_t> bytes, std::string& error);

}  // namespace eng
