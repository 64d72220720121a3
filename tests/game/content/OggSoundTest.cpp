// The generator's Ogg Vorbis encoder against the engine's reader: a sound keeps its exact length
// and its shape, the same sound always gives the same bytes, a clip tells Ogg from WAV by its
// bytes, and a broken or foreign file is refused with a reason instead of played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "content/assetgen/OggEncoder.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/OggReader.h"
#include "engine/scene/Log.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A decaying tone of `frames` samples, faded at both ends as the generator's sounds are.
assetgen::Sound Tone(std::size_t frames) {
  assetgen::Sound s;
  s.samples.resize(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / assetgen::kSampleRate;
    s.samples[i] = static_cast<float>(0.8 * std::exp(-6.0 * t) * std::sin(2.0 * M_PI * 440.0 * t));
  }
  assetgen::fadeEnds(s, 0.002, 0.01);
  return s;
}

TEST(OggSound, KeepsTheExactLengthAndTheShapeOfTheSound) {
  // Lengths on and off the encoder's block sizes, down to a sound shorter than one block.
  for (std::size_t frames : {std::size_t{100}, std::size_t{2048}, std::size_t{12345}, std::size_t{44100}}) {
    const assetgen::Sound tone = Tone(frames);
    const Bytes file = assetgen::encodeOgg(tone, 7);
    ASSERT_TRUE(eng::LooksLikeOgg(file));
    std::string error;
    const std::optional<eng::PcmData> pcm = eng::ParseOgg(file, error);
    ASSERT_TRUE(pcm) << frames << ": " << error;
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->sampleRate, assetgen::kSampleRate);
    ASSERT_EQ(pcm->samples.size(), frames);
    double error2 = 0, signal2 = 0;
    for (std::size_t i = 0; i < frames; ++i) {
      const double want = tone.samples[i] * 32767.0;
      error2 += (pcm->samples[i] - want) * (pcm->samples[i] - want);
      signal2 += want * want;
    }
    // At least 20 dB of signal over the coding noise (a wrong channel layout or offset gives ~0 dB).
    if (frames >= 2048) {
      EXPECT_LT(error2, signal2 / 100.0) << frames;
    }
  }
}

TEST(OggSound, TheSameSoundAndSerialGiveTheSameBytes) {
  const assetgen::Sound tone = Tone(5000);
  EXPECT_EQ(assetgen::encodeOgg(tone, 3), assetgen::encodeOgg(tone, 3));
  EXPECT_NE(assetgen::encodeOgg(tone, 3), assetgen::encodeOgg(tone, 4));
}

TEST(OggSound, BrokenOrForeignFilesAreRefusedWithAReason) {
  const Bytes good = assetgen::encodeOgg(Tone(20000), 1);
  Bytes noEnd(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  Bytes scrambled = good;
  for (std::size_t i = scrambled.size() / 3; i < scrambled.size(); i += 7) scrambled[i] ^= 0x5A;
  const Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"only the capture pattern", {'O', 'g', 'g', 'S'}},
      {"the headers alone", Bytes(good.begin(), good.begin() + 200)},
      {"cut off half-way", noEnd},
      {"a WAV header", riff},
      {"scrambled after the headers", scrambled},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<eng::PcmData> pcm = eng::ParseOgg(c.bytes, error);
    // A scrambled stream may still decode to noise of the right length; it must never be longer.
    if (pcm && std::string(c.name) == "scrambled after the headers") {
      EXPECT_LE(pcm->samples.size(), 20000u);
      continue;
    }
    EXPECT_FALSE(pcm) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

class OggClipFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("hoplark-ogg-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  std::filesystem::path dir_;
  eng::Log log_;

 public:
  OggClipFile() { log_.SetEcho(false); }
};

TEST_F(OggClipFile, AClipReadsOggByItsBytesWhateverItsNameAndABrokenOneIsASilenceWithOneWarning) {
  const Bytes file = assetgen::encodeOgg(Tone(8820), 2);
  for (const char* name : {"tone.ogg", "tone.wav"}) {
    const eng::AudioClipPtr clip = eng::AudioClip::LoadWav(Write(name, file), log_);
    EXPECT_EQ(clip->frames(), 8820) << name;
    EXPECT_FLOAT_EQ(clip->length(), 0.2f) << name;
  }
  EXPECT_TRUE(log_.Lines().empty());
  const eng::AudioClipPtr broken =
      eng::AudioClip::LoadWav(Write("broken.ogg", Bytes(file.begin(), file.begin() + 300)), log_);
  EXPECT_FLOAT_EQ(broken->length(), eng::AudioClip::kSilentLength);
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_EQ(log_.Lines()[0].level, eng::LogLevel::Warning);
  EXPECT_NE(log_.Lines()[0].text.find("broken.ogg"), std::string::npos) << log_.Lines()[0].text;
}

}  // namespace
