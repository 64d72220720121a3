#pragma once
// A mono sound in memory and its WAV encoding (16-bit PCM, 44100 Hz).

#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100;

struct Sound {
  // Samples in [-1, 1] at kSampleRate.
  std::vector<float> samples;

  static Sound ofSeconds(double seconds);
  double seconds() const { return static_cast<double>(samples.size()) / kSampleRate; }
};

// Scales the sound so that its loudest sample has magnitude `peak`.
void normalize(Sound& sound, float peak);

// Short linear ramps at both ends so that playback starts and stops without a click.
void fadeEnds(Sound& sound, double fadeInSeconds, double fadeOutSeconds);

// RIFF/WAVE file bytes of `sound`: PCM, 1 channel, 16 bits, kSampleRate.
std::vector<std::uint8_t> encodeWav(const Sound& sound);

}  // namespace assetgen
