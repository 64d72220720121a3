#pragma once
// Ogg Vorbis encoding of the generated sounds: a tenth of the size of the WAV form for the same
// clip, and the exact sample count is kept (the last page's granule position), so a clip lasts
// as long as its WAV would.

#include "Sound.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// Ogg Vorbis file bytes of `sound` (mono, kSampleRate, variable bit rate at `quality` in
// [-0.1, 1]). `serial` is the stream's serial number; a fixed one keeps the bytes the same from
// run to run. Throws std::runtime_error when the encoder refuses the settings.
std::vector<std::uint8_t> encodeOgg(const Sound& sound, int serial, float quality = 0.6f);

}  // namespace assetgen
