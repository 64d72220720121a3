#include "engine/audio/WavReader.h"

#include <cstring>

namespace eng {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMaxSampleRate = 384000;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
bool Is(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

struct Format {
  int channels = 0;
  int sampleRate = 0;
  int bits = 0;
};

// Reads the "fmt " chunk; returns an empty string when it is one we can play.
std::string ReadFormat(std::span<const uint8_t> chunk, Format& out) {
  if (chunk.size() < 16) return "format chunk is too short";
  const uint8_t* p = chunk.data();
  uint16_t tag = U16(p);
  if (tag == kFormatExtensible) {
    if (chunk.size() < 40) return "extensible format chunk is too short";
    tag = U16(p + 24);  // first two bytes of the sub-format GUID
  }
  if (tag != kFormatPcm) return "not integer PCM (format " + std::to_string(tag) + ")";
  out.channels = U16(p + 2);
  const uint32_t rate = U32(p + 4);
  out.bits = U16(p + 14);
  if (out.channels != 1 && out.channels != 2) return std::to_string(out.channels) + " channels (mono or stereo only)";
  if (rate == 0 || rate > kMaxSampleRate) return "bad sample rate " + std::to_string(rate);
  if (out.bits != 8 && out.bits != 16) return std::to_string(out.bits) + "-bit samples (8 or 16 only)";
  out.sampleRate = static_cast<int>(rate);
  return {};
}

}  // namespace

std::optional<PcmData> ParseWav(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < 12) {
    error = "too short for a WAV header";
    return std::nullopt;
  }
  if (!Is(bytes.data(), "RIFF") || !Is(bytes.data() + 8, "WAVE")) {
    error = "not a RIFF/WAVE file";
    return std::nullopt;
  }

  Format format;
  bool haveFormat = false;
  std::span<const uint8_t> data;
  bool haveData = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* header = bytes.data() + at;
    const uint32_t size = U32(header + 4);
    const size_t bodyAt = at + 8;
    if (size > bytes.size() - bodyAt) {
      error = std::string("truncated ") + (Is(header, "data") ? "sample data" : "chunk");
      return std::nullopt;
    }
    const std::span<const uint8_t> body = bytes.subspan(bodyAt, size);
    if (Is(header, "fmt ")) {
      error = ReadFormat(body, format);
      if (!error.empty()) return std::nullopt;
      haveFormat = true;
    } else if (Is(header, "data") && !haveData) {
      data = body;
      haveData = true;
    }
    at = bodyAt + size + (size & 1u);  // chunks are padded to even sizes
  }
  if (!haveFormat) {
    error = "no format chunk";
    return std::nullopt;
  }
  if (!haveData) {
    error = "no sample data";
    return std::nullopt;
  }

  const size_t bytesPerSample = static_cast<size_t>(format.bits / 8);
  const size_t frameBytes = bytesPerSample * static_cast<size_t>(format.channels);
  const size_t frames = data.size() / frameBytes;  // a partial last frame is dropped
  if (frames == 0) {
    error = "no samples";
    return std::nullopt;
  }
  PcmData pcm;
  pcm.sampleRate = format.sampleRate;
  pcm.channels = format.channels;
  const size_t count = frames * static_cast<size_t>(format.channels);
  pcm.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (bytesPerSample == 2)
      pcm.samples[i] = static_cast<int16_t>(U16(data.data() + 2 * i));
    else
      pcm.samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);  // 8-bit is unsigned
  }
  return pcm;
}

}  // namespace eng
