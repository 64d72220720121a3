/*
 * Decodes a whole Ogg Vorbis file into one interleaved 16-bit buffer. The decoder is opened on the
 * caller's bytes, its channels, rate and stated length are checked, and only then is the buffer
 * sized and filled. Each failed check sets the error and returns nothing, so a partial decode is
 * never handed out.
 */
#include "engine/audio/OggReader.h"

#include <climits>
#include <cstring>
#include <memory>

// Debian's stb_vorbis.h holds the decoder itself; this file is its one compiled copy. Files come
// from memory only.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>  // a system header: its own style draws no warnings here

namespace eng {
namespace {

// Lets unique_ptr close the decoder on every return path below, the refusals included.
struct VorbisClose {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

}  // namespace

bool LooksLikeOgg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

std::optional<PcmData> ParseOgg(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "too large";
    return std::nullopt;
  }
  int code = 0;
  const std::unique_ptr<stb_vorbis, VorbisClose> vorbis(
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr));
  if (!vorbis) {
    error = "not a readable Ogg Vorbis file (stb_vorbis error " + std::to_string(code) + ")";
    return std::nullopt;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
  if (info.channels != 1 && info.channels != 2) {
    error = std::to_string(info.channels) + " channels (mono or stereo only)";
    return std::nullopt;
  }
  if (info.sample_rate <= 0 || info.sample_rate > 384000) {
    error = "bad sample rate " + std::to_string(info.sample_rate);
    return std::nullopt;
  }
  const unsigned frames = stb_vorbis_stream_length_in_samples(vorbis.get());
  const auto maxFrames = static_cast<unsigned long long>(info.sample_rate) * kMaxOggSeconds;
  if (frames == 0 || frames > maxFrames) {
    error = frames == 0 ? "no samples, or no end (cut off?)" : "longer than " + std::to_string(kMaxOggSeconds) + " s";
    return std::nullopt;
  }
  PcmData pcm;
  pcm.sampleRate = static_cast<int>(info.sample_rate);
  pcm.channels = info.channels;
  pcm.samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
  // Fits an int: the checks above allow at most 384000 * 600 * 2 = 460800000 samples.
  const int total = static_cast<int>(pcm.samples.size());
  int done = 0;  // samples, all channels counted
  while (done < total) {
    // The call takes the room left in samples but returns frames per channel: 1024 frames of
    // stereo move `done` on by 2048.
    const int got =
        stb_vorbis_get_samples_short_interleaved(vorbis.get(), info.channels, pcm.samples.data() + done, total - done);
    // Without this stop a stream that gives out early would loop forever; the check below then
    // refuses the short result.
    if (got <= 0) break;
    done += got * info.channels;
  }
  if (done < total) {
    error = "cut off after " + std::to_string(done / info.channels) + " of " + std::to_string(frames) + " samples";
    return std::nullopt;
  }
  return pcm;
}

}  // namespace eng
