/*
 * Computes the raw material of generated sounds: periodic waves, envelopes, sweeps and two
 * recursive filters. Oscillator, BandPass and LowPass carry state from one sample to the next, so
 * each voice needs its own object and one call per sample, in order. A BandPass is silent until
 * tune sets its coefficients, while an untuned LowPass passes its input unchanged.
 */
#include "Synth.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

double waveAt(Wave wave, double phase) {
  const double f = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * f);
    case Wave::Triangle: {
      const double g = f + 0.25 - std::floor(f + 0.25);  // starts at 0, peaks at a quarter cycle
      return 1.0 - 4.0 * std::fabs(g - 0.5);
    }
    case Wave::SoftSquare: return std::tanh(2.5 * std::sin(kTwoPi * f)) / std::tanh(2.5);
    case Wave::Organ:
      // The harmonics do not peak together: their sum reaches about 1.39 rather than 1.75, so
      // dividing by 1.4 is enough to stay in range.
      return (std::sin(kTwoPi * f) + 0.5 * std::sin(2.0 * kTwoPi * f) + 0.25 * std::sin(3.0 * kTwoPi * f)) / 1.4;
  }
  return 0.0;
}

double Oscillator::next(double frequency) {
  const double value = waveAt(wave_, phase_);
  phase_ += frequency / kSampleRate;
  phase_ -= std::floor(phase_);
  return value;
}

double strike(double t, double attack, double tau) {
  if (t < 0.0) return 0.0;
  // With an attack of 0 this branch is never taken, so nothing divides by zero.
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// Needs a and b non-zero and of the same sign; halfway from 200 to 800 gives 400.
double glide(double a, double b, double t) { return a * std::pow(b / a, t); }

void BandPass::tune(double centre, double q) {
  const double w = kTwoPi * centre / kSampleRate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  b0_ = alpha / a0;
  b2_ = -alpha / a0;
  a1_ = -2.0 * std::cos(w) / a0;
  a2_ = (1.0 - alpha) / a0;
}

double BandPass::process(double x) {
  const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

void LowPass::tune(double cutoff) { k_ = 1.0 - std::exp(-kTwoPi * cutoff / kSampleRate); }

double LowPass::process(double x) {
  y_ += k_ * (x - y_);
  return y_;
}

void addPartials(Sound& sound, double start, double frequency, const std::vector<Partial>& partials, double attack,
                 double gain) {
  const auto first = static_cast<std::size_t>(std::lround(start * kSampleRate));
  for (std::size_t i = first; i < sound.samples.size(); ++i) {
    const double t = static_cast<double>(i - first) / kSampleRate;
    double v = 0.0;
    for (const Partial& p : partials) {
      // Partials above the audible band would only alias.
      if (frequency * p.ratio < kSampleRate * 0.45)
        v += p.amp * std::sin(kTwoPi * frequency * p.ratio * t) * strike(t, attack, p.tau);
    }
    sound.samples[i] += static_cast<float>(v * gain);
  }
}

}  // namespace assetgen
