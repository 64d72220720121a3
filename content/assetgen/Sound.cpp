/*
 * Creates silent sounds, adjusts their level and ends in place, and serialises them as WAV bytes.
 * The put helpers append little-endian fields one byte at a time, so the output does not depend on
 * the machine's byte order.
 */
#include "Sound.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xffU));
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xffU));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xffU));
}

// The array type admits only four-character tags; the terminating zero is not written.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

Sound Sound::ofSeconds(double seconds) {
  Sound sound;
  sound.samples.assign(static_cast<std::size_t>(std::lround(seconds * kSampleRate)), 0.0f);
  return sound;
}

void normalize(Sound& sound, float peak) {
  float loudest = 0.0f;
  for (float s : sound.samples) loudest = std::max(loudest, std::fabs(s));
  // Silent or empty sounds stay as they are, which also avoids dividing by zero.
  if (loudest <= 0.0f) return;
  const float gain = peak / loudest;
  for (float& s : sound.samples) s *= gain;
}

void fadeEnds(Sound& sound, double fadeInSeconds, double fadeOutSeconds) {
  const std::size_t n = sound.samples.size();
  // The length is truncated and capped at the sound's own: 0.003 s gives 132 samples. A zero
  // length skips its loop, and where the ramps overlap both gains apply.
  const auto fadeIn = std::min(n, static_cast<std::size_t>(fadeInSeconds * kSampleRate));
  const auto fadeOut = std::min(n, static_cast<std::size_t>(fadeOutSeconds * kSampleRate));
  for (std::size_t i = 0; i < fadeIn; ++i) sound.samples[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
  for (std::size_t i = 0; i < fadeOut; ++i)
    sound.samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
}

std::vector<std::uint8_t> encodeWav(const Sound& sound) {
  const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2U);
  std::vector<std::uint8_t> out;
  out.reserve(44U + dataBytes);
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 36 rather than the 44 header bytes.
  putU32(out, 36U + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putU32(out, 16U);  // size of the format block
  putU16(out, 1U);   // PCM
  putU16(out, 1U);   // mono
  putU32(out, kSampleRate);
  putU32(out, kSampleRate * 2U);  // bytes per second
  putU16(out, 2U);                // bytes per frame
  putU16(out, 16U);               // bits per sample
  putTag(out, "data");
  putU32(out, dataBytes);
  for (float s : sound.samples) {
    // Scaling by 32767 keeps both signs symmetric and within 16 bits: -1 becomes -32767 and 0.5
    // becomes 16384.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    putU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  return out;
}

}  // namespace assetgen
