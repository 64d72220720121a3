#include "Sounds.h"

#include "Hash.h"
#include "OggEncoder.h"
#include "Synth.h"
#include "ThemePatterns.h"

#include <cmath>
#include <string>
#include <vector>

namespace assetgen {

namespace {

constexpr double kC5 = 523.25;

enum class Strike { Partials, Fm, Pluck };

// Everything that makes one theme sound like itself.
struct ThemeVoice {
  Strike strike;                  // how the perfect-landing tone is made
  std::vector<Partial> partials;  // for Strike::Partials
  double mallet;                  // loudness of the mallet click on the tone
  double tremolo;                 // depth of a 5.5 Hz tremolo on the tone
  Wave jumpWave;
  double jumpFrom, jumpTo;  // Hz
  double jumpBreath;        // amount of noise whoosh in the hop
  double breathCentre;      // Hz
  double cutCentre;         // band centre of the chop noise, Hz
  double thump;             // starting pitch of the chop's low thump, Hz
  Wave swellWave;
  double swellBase;  // Hz
};

const std::vector<ThemeVoice>& themeVoices() {
  // clang-format off
  // strike, partials, mallet, tremolo,
  // jumpWave, jumpFrom, jumpTo, jumpBreath, breathCentre, cutCentre, thump, swellWave, swellBase
  static const std::vector<ThemeVoice> voices = {
      // 0 Classic: soft marimba.
      {Strike::Partials, {{1.0, 1.0, 0.26}, {4.0, 0.22, 0.05}, {9.8, 0.05, 0.015}, {2.0, 0.08, 0.1}}, 0.25, 0.0,
       Wave::Sine, 320, 720, 0.25, 2500, 2200, 150, Wave::Triangle, 392},
      // 1 Dots: glockenspiel.
      {Strike::Partials, {{1.0, 1.0, 0.3}, {2.76, 0.4, 0.1}, {5.4, 0.18, 0.04}, {8.93, 0.08, 0.02}}, 0.1, 0.0,
       Wave::Triangle, 500, 1100, 0.1, 4000, 3200, 180, Wave::Sine, 523},
      // 2 Bricks: kalimba.
      {Strike::Partials, {{1.0, 1.0, 0.22}, {5.93, 0.28, 0.03}, {2.0, 0.1, 0.06}}, 0.35, 0.0,
       Wave::SoftSquare, 180, 360, 0.3, 1200, 1500, 110, Wave::SoftSquare, 262},
      // 3 Wood: plucked string.
      {Strike::Pluck, {}, 0.0, 0.0,
       Wave::Sine, 220, 440, 0.35, 900, 1100, 95, Wave::Organ, 294},
      // 4 Circuit: digital FM bell.
      {Strike::Fm, {}, 0.0, 0.0,
       Wave::SoftSquare, 600, 1400, 0.0, 3000, 4200, 200, Wave::SoftSquare, 440},
      // 5 Waves: vibraphone with tremolo.
      {Strike::Partials, {{1.0, 1.0, 0.4}, {4.0, 0.25, 0.08}, {10.0, 0.04, 0.02}}, 0.1, 0.35,
       Wave::Sine, 260, 520, 0.5, 1800, 1800, 120, Wave::Sine, 330},
      // 6 Checker: steel pan.
      {Strike::Partials, {{1.0, 1.0, 0.28}, {2.0, 0.45, 0.14}, {3.0, 0.22, 0.07}, {1.006, 0.35, 0.22}}, 0.2, 0.0,
       Wave::Triangle, 400, 800, 0.15, 2200, 2600, 140, Wave::Triangle, 349},
      // 7 Stars: celesta with a shimmer above.
      {Strike::Partials, {{1.0, 1.0, 0.32}, {3.0, 0.25, 0.1}, {4.16, 0.18, 0.07}, {2.0, 0.3, 0.2}}, 0.05, 0.15,
       Wave::Sine, 700, 1600, 0.2, 6000, 5000, 220, Wave::Sine, 587},
      // 8 Hex: hollow pulse, odd harmonics only.
      {Strike::Partials, {{1.0, 1.0, 0.25}, {3.0, 0.33, 0.15}, {5.0, 0.18, 0.08}, {7.0, 0.08, 0.05}}, 0.0, 0.0,
       Wave::Organ, 350, 700, 0.1, 2000, 2400, 160, Wave::Organ, 440},
      // 9 Marble: singing glass bowl.
      {Strike::Partials, {{1.0, 1.0, 0.4}, {2.71, 0.4, 0.2}, {5.1, 0.18, 0.1}, {1.004, 0.6, 0.35}}, 0.05, 0.0,
       Wave::Sine, 300, 600, 0.4, 3500, 3000, 130, Wave::Sine, 494},
  };
  // clang-format on
  return voices;
}

// Common finish: level, and short ramps so that no sound clicks.
Sound finish(Sound sound, float peak, double fadeOut) {
  normalize(sound, peak);
  fadeEnds(sound, 0.003, fadeOut);
  return sound;
}

double timeOf(std::size_t i) { return static_cast<double>(i) / kSampleRate; }

Sound makeJump(const ThemeVoice& v, std::uint64_t seed) {
  constexpr double kLength = 0.12;
  Sound s = Sound::ofSeconds(kLength);
  Oscillator osc(v.jumpWave);
  Rng rng(seed);
  BandPass breath;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    const double x = t / kLength;
    const double env = std::min(1.0, t / 0.006) * (1.0 - x) * (1.0 - x);
    const double tone = osc.next(glide(v.jumpFrom, v.jumpTo, std::sqrt(x)));
    breath.tune(v.breathCentre * (0.7 + 0.6 * x), 1.4);
    const double noise = breath.process(rng.signedUnit());
    s.samples[i] = static_cast<float>(env * ((1.0 - v.jumpBreath) * tone + v.jumpBreath * 2.5 * noise));
  }
  return finish(std::move(s), 0.75f, 0.01);
}

Sound makeHit(const ThemeVoice& v, std::uint64_t seed) {
  constexpr double kLength = 0.35;
  Sound s = Sound::ofSeconds(kLength);
  switch (v.strike) {
    case Strike::Partials: addPartials(s, 0.0, kC5, v.partials, 0.002, 1.0); break;
    case Strike::Fm: {
      // Modulator at twice the carrier; the brightness fades faster than the tone.
      for (std::size_t i = 0; i < s.samples.size(); ++i) {
        const double t = timeOf(i);
        const double index = 2.6 * std::exp(-t / 0.07) + 0.3;
        const double mod = std::sin(6.283185307179586 * 2.0 * kC5 * t);
        s.samples[i] = static_cast<float>(std::sin(6.283185307179586 * kC5 * t + index * mod) * strike(t, 0.002, 0.2));
      }
      break;
    }
    case Strike::Pluck: {
      // Karplus-Strong: a noise burst circulating in a damped delay line.
      const auto period = static_cast<std::size_t>(std::lround(kSampleRate / kC5));
      std::vector<double> line(period);
      Rng rng(seed);
      for (double& d : line) d = rng.signedUnit();
      // Softening the excitation makes a warm nylon pluck rather than a harsh one.
      for (int pass = 0; pass < 3; ++pass) {
        const std::vector<double> raw = line;
        for (std::size_t k = 0; k < period; ++k)
          line[k] = 0.25 * raw[(k + period - 1) % period] + 0.5 * raw[k] + 0.25 * raw[(k + 1) % period];
      }
      std::size_t at = 0;
      for (std::size_t i = 0; i < s.samples.size(); ++i) {
        const std::size_t nextAt = (at + 1) % period;
        const double out = line[at];
        line[at] = 0.996 * 0.5 * (line[at] + line[nextAt]);
        at = nextAt;
        s.samples[i] = static_cast<float>(out);
      }
      break;
    }
  }
  if (v.mallet > 0.0 || v.tremolo > 0.0) {
    Rng rng(seed + 1U);
    BandPass click;
    click.tune(kC5 * 6.0, 2.0);
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
      const double t = timeOf(i);
      const double trem = 1.0 - v.tremolo * 0.5 * (1.0 - std::cos(6.283185307179586 * 5.5 * t));
      const double knock = v.mallet * 3.0 * click.process(rng.signedUnit()) * strike(t, 0.0005, 0.006);
      s.samples[i] = static_cast<float>(s.samples[i] * trem + knock);
    }
  }
  return finish(std::move(s), 0.85f, 0.09);
}

Sound makeSplit(const ThemeVoice& v, int variant, std::uint64_t seed) {
  constexpr double kLength = 0.15;
  Sound s = Sound::ofSeconds(kLength);
  Rng rng(seed);
  BandPass band;
  band.tune(v.cutCentre, 1.2);
  Oscillator thump(Wave::Sine);
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    const double x = t / kLength;
    double value = 0.0;
    if (variant == 0) {
      // Chop: a sharp noise crack over a falling thump.
      value = 2.2 * band.process(rng.signedUnit()) * strike(t, 0.001, 0.032) +
              0.6 * thump.next(glide(v.thump, v.thump * 0.5, x)) * strike(t, 0.002, 0.04);
    } else {
      // Slice: a swish whose band falls from bright to dull, with a tick at the start.
      band.tune(glide(v.cutCentre * 2.4, v.cutCentre * 0.5, x), 2.0);
      const double noise = rng.signedUnit();
      value = 2.8 * band.process(noise) * strike(t, 0.008, 0.055) + 0.5 * noise * strike(t, 0.0003, 0.002);
    }
    s.samples[i] = static_cast<float>(value);
  }
  return finish(std::move(s), 0.8f, 0.015);
}

Sound makeExpand(const ThemeVoice& v, int variant, std::uint64_t seed) {
  constexpr double kLength = 0.3;
  Sound s = Sound::ofSeconds(kLength);
  if (variant == 0) {
    // Swell: two slightly detuned voices rising an octave while growing louder.
    Oscillator a(v.swellWave);
    Oscillator b(v.swellWave, 0.37);
    LowPass soften;
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
      const double x = timeOf(i) / kLength;
      const double f = glide(v.swellBase, v.swellBase * 2.0, x * x * (3.0 - 2.0 * x));
      const double env = std::pow(std::min(x / 0.8, 1.0), 1.5) * (x > 0.8 ? (1.0 - x) / 0.2 : 1.0);
      soften.tune(900.0 + 5000.0 * x);
      const double tone = soften.process(a.next(f) + b.next(f * 1.007));
      s.samples[i] = static_cast<float>(env * tone);
    }
  } else {
    // Rising arpeggio over a soft airy swell.
    const double steps[] = {1.0, 1.25, 1.5, 2.0};
    for (int k = 0; k < 4; ++k)
      addPartials(s, 0.055 * k, v.swellBase * steps[k], {{1.0, 1.0, 0.07}, {2.0, 0.25, 0.04}}, 0.004, 0.5 + 0.12 * k);
    Rng rng(seed);
    BandPass air;
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
      const double x = timeOf(i) / kLength;
      air.tune(glide(v.swellBase * 3.0, v.swellBase * 12.0, x), 3.0);
      s.samples[i] += static_cast<float>(0.9 * air.process(rng.signedUnit()) * x * (1.0 - x) * 2.0);
    }
  }
  return finish(std::move(s), 0.75f, 0.03);
}

Sound makeBuySuccess() {
  Sound s = Sound::ofSeconds(0.45);
  const std::vector<Partial> bell = {{1.0, 1.0, 0.18}, {2.0, 0.3, 0.1}, {3.0, 0.1, 0.05}};
  addPartials(s, 0.0, 1046.5, bell, 0.003, 0.8);   // C6
  addPartials(s, 0.09, 1568.0, bell, 0.003, 1.0);  // G6
  return finish(std::move(s), 0.8f, 0.06);
}

Sound makeBuyError() {
  Sound s = Sound::ofSeconds(0.2);
  Oscillator a(Wave::SoftSquare);
  Oscillator b(Wave::SoftSquare, 0.25);
  LowPass dull;
  dull.tune(900.0);
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    const double x = t / 0.2;
    const double env = std::min(1.0, t / 0.005) * (x > 0.75 ? (1.0 - x) / 0.25 : 1.0);
    const double f = glide(110.0, 92.0, x);
    s.samples[i] = static_cast<float>(env * dull.process(a.next(f) + b.next(f * 1.06)));
  }
  return finish(std::move(s), 0.7f, 0.01);
}

// One generated sound file; the stream serial comes from the name, so every file's bytes are the
// same from run to run and no two files share a serial.
GeneratedFile oggFile(const std::string& name, const Sound& sound) {
  std::uint32_t serial = 2166136261U;
  for (char c : name) serial = (serial ^ static_cast<std::uint8_t>(c)) * 16777619U;
  return {name, encodeOgg(sound, static_cast<int>(serial & 0x7fffffffU))};
}

std::vector<GeneratedFile> makeThemeSounds(int id) {
  const ThemeVoice& v = themeVoices()[static_cast<std::size_t>(id)];
  const std::string n = std::to_string(id);
  const std::uint64_t seed = 1000U + static_cast<std::uint64_t>(id) * 17U;
  std::vector<GeneratedFile> files;
  files.push_back(oggFile("jump_" + n + ".ogg", makeJump(v, seed)));
  files.push_back(oggFile("hit_" + n + ".ogg", makeHit(v, seed + 1U)));
  for (int variant = 0; variant < 2; ++variant) {
    const std::string suffix = "_" + n + "_" + std::to_string(variant) + ".ogg";
    const auto offset = static_cast<std::uint64_t>(variant);
    files.push_back(oggFile("split" + suffix, makeSplit(v, variant, seed + 2U + offset)));
    files.push_back(oggFile("expand" + suffix, makeExpand(v, variant, seed + 4U + offset)));
  }
  return files;
}

}  // namespace

void addSoundJobs(std::vector<AssetJob>& jobs) {
  static_assert(kThemeCount == 10, "one voice per theme");
  for (int id = 0; id < kThemeCount; ++id) jobs.emplace_back([id] { return makeThemeSounds(id); });
  jobs.emplace_back([] {
    return std::vector<GeneratedFile>{oggFile("buy_success.ogg", makeBuySuccess()),
                                      oggFile("buy_error.ogg", makeBuyError())};
  });
}

}  // namespace assetgen
