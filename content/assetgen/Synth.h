#pragma once
// Sound building blocks: oscillators, envelopes and filters, all in double precision
// and free of any hidden state, so the same recipe always gives the same samples.

#include "Sound.h"

#include <vector>

namespace assetgen {

enum class Wave { Sine, Triangle, SoftSquare, Organ };

// One cycle of `wave` at phase in cycles (any real number); range [-1, 1].
double waveAt(Wave wave, double phase);

// A phase accumulator, so that gliding frequencies stay continuous.
class Oscillator {
 public:
  explicit Oscillator(Wave wave, double startPhase = 0.0) : wave_(wave), phase_(startPhase) {}
  // Next sample at `frequency` Hz.
  double next(double frequency);

 private:
  Wave wave_;
  double phase_;
};

// Linear rise over `attack` seconds, then exponential fall with time constant `tau`.
double strike(double t, double attack, double tau);

// Exponential sweep from a to b as t goes from 0 to 1.
double glide(double a, double b, double t);

// Band-pass biquad (constant 0 dB peak gain); centre and Q may change every sample.
class BandPass {
 public:
  void tune(double centre, double q);
  double process(double x);

 private:
  double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class LowPass {
 public:
  void tune(double cutoff);
  double process(double x);

 private:
  double k_ = 1.0;
  double y_ = 0.0;
};

// One sine partial of a struck tone.
struct Partial {
  double ratio;  // frequency as a multiple of the fundamental
  double amp;
  double tau;  // decay time constant in seconds
};

// Adds a struck tone of `partials` on `frequency` starting at `start` seconds.
void addPartials(Sound& sound, double start, double frequency, const std::vector<Partial>& partials, double attack,
                 double gain);

}  // namespace assetgen
