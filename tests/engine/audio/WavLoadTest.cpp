// [Audio][AudioClip] WAV decoding, and the warning plus silence for files that are not right.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Log.h"
#include "tests/engine/platform/NonRegularFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds WAV files byte by byte in memory, saves them to the temp folder and checks what
// AudioClip::LoadWav makes of them. The Put helpers append little-endian fields, Fmt and Wav turn
// a WavSpec into chunks and a whole RIFF file, and the WavLoad fixture writes the bytes and counts
// warnings in its own log. Good files must give their samples without a warning; bad ones give
// zeros and one warning. That warning comes when the clip is first used, not from LoadWav, so a
// test has to touch the clip before it counts. The last test makes clips from samples in memory
// instead.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so 0x11223344 is stored as 44 33 22 11.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}
// RIFF chunks start at even offsets, so an odd body gets a zero byte after it that the size field
// does not count: 5 bytes are written as size 5 and take 6. A reader that trusts the size alone
// would look for the next id one byte early.
void PutChunk(Bytes& b, const char* id, const Bytes& body) {
  PutId(b, id);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
}

// The defaults describe 16-bit mono PCM at 8000 Hz, so a plain {} gives a good file and a test
// sets only the fields it is about.
struct WavSpec {
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  bool extensible = false;
  bool listChunkFirst = false;  // an odd-sized chunk before the format, as editors write
};

// The byte rate and frame size are worked out from the other fields, so they agree with them:
// 16-bit stereo at 8000 Hz gives 32000 bytes a second and 4 bytes a frame. The body is 16 bytes
// long, or 40 with the extensible part.
Bytes Fmt(const WavSpec& w) {
  Bytes f;
  Put16(f, w.extensible ? 0xFFFE : w.formatTag);
  Put16(f, w.channels);
  Put32(f, w.rate);
  Put32(f, w.rate * w.channels * w.bits / 8);
  Put16(f, static_cast<uint16_t>(w.channels * w.bits / 8));
  Put16(f, w.bits);
  if (w.extensible) {
    // Bytes that follow in the extension: 2 for the valid bits, 4 for the speaker mask and 16 for
    // the GUID.
    Put16(f, 22);
    Put16(f, w.bits);
    // Speaker mask: front left plus front right for stereo, front centre otherwise.
    Put32(f, w.channels == 2 ? 3 : 4);
    Put16(f, w.formatTag);  // sub-format GUID: the format tag, then the fixed tail of the PCM GUID
    for (uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
      f.push_back(b);
  }
  return f;
}

// The RIFF size counts what follows it, the WAVE id included. Twelve data bytes under the default
// spec make a body of 4 + 24 + 20 = 48 and a file of 56.
Bytes Wav(const WavSpec& w, const Bytes& data) {
  Bytes body;
  PutId(body, "WAVE");
  if (w.listChunkFirst) PutChunk(body, "LIST", Bytes{'I', 'N', 'F', 'O', 'x'});
  PutChunk(body, "fmt ", Fmt(w));
  PutChunk(body, "data", data);
  Bytes file;
  PutId(file, "RIFF");
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

Bytes Samples16(const std::vector<int16_t>& s) {
  Bytes b;
  for (int16_t v : s) Put16(b, static_cast<uint16_t>(v));
  return b;
}

class WavLoad : public ::testing::Test {
 protected:
  WavLoad() { log_.SetEcho(false); }
  // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
  // before the path is returned. A second write under the same name replaces the first.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = (std::filesystem::path(::testing::TempDir()) / ("hoplark_wav_" + name)).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Counts over the whole life of the log, so tests with several files compare against the count
  // taken before each one.
  int Warnings() const {
    int n = 0;
    for (const auto& line : log_.Lines()) n += line.level == eng::LogLevel::Warning;
    return n;
  }
  eng::Log log_;
};

TEST_F(WavLoad, DecodesSixteenBitMonoAndStereo) {
  const std::vector<int16_t> mono = {0, 1000, -1000, 32767, -32768, 7};
  auto clip = eng::AudioClip::LoadWav(Write("mono16.wav", Wav({}, Samples16(mono))), log_);
  EXPECT_EQ(clip->samples(), mono);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->sampleRate(), 8000);
  EXPECT_FLOAT_EQ(clip->length(), 6.0f / 8000.0f);

  WavSpec stereo;
  stereo.channels = 2;
  stereo.rate = 4;
  // Puts an unrelated chunk with a pad byte ahead of the format, so the decoder has to skip both
  // to find it.
  stereo.listChunkFirst = true;
  const std::vector<int16_t> lr = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6, 7, -7, 8, -8};
  clip = eng::AudioClip::LoadWav(Write("stereo16.wav", Wav(stereo, Samples16(lr))), log_);
  EXPECT_EQ(clip->samples(), lr);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frames(), 8);
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);  // 8 frames at 4 Hz
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(WavLoad, DecodesEightBitAndExtensibleHeaders) {
  WavSpec eight;
  eight.bits = 8;
  auto clip = eng::AudioClip::LoadWav(Write("mono8.wav", Wav(eight, Bytes{128, 255, 0, 192})), log_);
  // Eight-bit WAV samples are unsigned with 128 as silence: 255 is 127 steps up, 0 is 128 steps
  // down and 192 is 64 up, each step worth 256.
  const std::vector<int16_t> expected{0, 127 * 256, -128 * 256, 64 * 256};
  ASSERT_EQ(clip->samples().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(clip->samples()[i], expected[i], 1) << i;

  WavSpec ext;
  // The main tag now only says "extensible"; the PCM tag sits in the sub-format, where the decoder
  // has to look for it.
  ext.extensible = true;
  ext.channels = 2;
  clip = eng::AudioClip::LoadWav(Write("ext.wav", Wav(ext, Samples16({5, 6, 7, 8}))), log_);
  EXPECT_EQ(clip->samples(), (std::vector<int16_t>{5, 6, 7, 8}));
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(Warnings(), 0);
}

struct BadCase {
  const char* name;
  Bytes bytes;
};

// For shortening only: a keep beyond the size would add zeros instead.
Bytes Cut(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

// Formats an artist's editor may save: converted to 16-bit samples at the file's own rate.
TEST_F(WavLoad, WiderAndFloatSamplesBecomeSixteenBit) {
  WavSpec bits24;
  bits24.bits = 24;
  // Low byte first, so 00 00 40 is 0x400000, half of 0x800000, and becomes 16384 in 16 bits.
  const Bytes wide{0x00, 0x00, 0x40, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80};  // +0.5, the top, the bottom
  auto clip = eng::AudioClip::LoadWav(Write("bits24.wav", Wav(bits24, wide)), log_);
  ASSERT_EQ(clip->samples().size(), 3u);
  EXPECT_NEAR(clip->samples()[0], 16384, 1);
  EXPECT_EQ(clip->samples()[1], 32767);
  EXPECT_EQ(clip->samples()[2], -32768);
  EXPECT_EQ(clip->sampleRate(), 8000);

  WavSpec floats;
  floats.formatTag = 3;
  floats.bits = 32;
  floats.channels = 2;
  Bytes data;
  for (float f : {0.5f, -0.25f, 1.0f, 0.0f}) {
    uint32_t word = 0;
    // Copies the float's bit pattern; a cast would turn 0.5 into 0.
    std::memcpy(&word, &f, sizeof word);
    Put32(data, word);
  }
  clip = eng::AudioClip::LoadWav(Write("float.wav", Wav(floats, data)), log_);
  ASSERT_EQ(clip->samples().size(), 4u);
  EXPECT_NEAR(clip->samples()[0], 16384, 2);
  EXPECT_NEAR(clip->samples()[1], -8192, 2);
  // Full scale times 32768 would not fit in 16 bits, so the top values are accepted and a wrap to
  // a negative number fails.
  EXPECT_GE(clip->samples()[2], 32766);
  EXPECT_EQ(clip->samples()[3], 0);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(WavLoad, BadFilesGiveOneWarningAndShortSilence) {
  // 844 bytes: 12 of RIFF header, 24 of format chunk, 8 of data header and 800 of samples. Cutting
  // at 20 leaves the format chunk's header without its body; cutting 100 off the end leaves 700 of
  // the 800 promised bytes.
  const Bytes good = Wav({}, Samples16(std::vector<int16_t>(400, 1234)));
  WavSpec three;
  three.channels = 3;
  WavSpec noRate;
  noRate.rate = 0;
  Bytes noData;
  PutId(noData, "RIFF");
  // WAVE id, chunk header and format body: the size is right, so the absent data chunk is the only
  // thing wrong.
  Put32(noData, 4 + 8 + 16);
  PutId(noData, "WAVE");
  PutChunk(noData, "fmt ", Fmt({}));
  Bytes hugeChunk = Cut(good, 12);
  PutId(hugeChunk, "fmt ");
  // So close to the 32-bit limit that a 32-bit sum of offset and size wraps: 20 + 0xFFFFFFF0 comes
  // out as 4 and would look as if it fitted.
  Put32(hugeChunk, 0xFFFFFFF0u);

  const BadCase cases[] = {
      {"empty", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}},
      {"notwave",
       [&] {
         // Byte 8 is the first letter of the WAVE id, after the RIFF id and the size.
         Bytes b = good;
         b[8] = 'A';
         return b;
       }()},
      {"cutheader", Cut(good, 20)},
      {"cutdata", Cut(good, good.size() - 100)},
      {"partialframe", Wav({}, Bytes{1, 0, 2, 0, 3})},  // a cut-off file too: never read past its end
      {"hugechunk", hugeChunk},
      {"unknowncodec", Wav(
                           [] {
                             WavSpec w;
                             w.formatTag = 0x1234;
                             return w;
                           }(),
                           Bytes(32, 0))},
      {"threechannels", Wav(three, Bytes(36, 0))},
      {"norate", Wav(noRate, Bytes(8, 0))},
      {"nodata", noData},
      {"nosamples", Wav({}, Bytes{})},
  };
  for (const BadCase& c : cases) {
    const int before = Warnings();
    const std::string path = Write(std::string(c.name) + ".wav", c.bytes);
    auto clip = eng::AudioClip::LoadWav(path, log_);
    ASSERT_NE(clip, nullptr) << c.name;
    EXPECT_EQ(Warnings(), before) << c.name;  // the file is read on first use
    EXPECT_FLOAT_EQ(clip->length(), eng::AudioClip::kSilentLength) << c.name;
    EXPECT_EQ(Warnings(), before + 1) << c.name;
    EXPECT_NE(log_.Lines().back().text.find(path), std::string::npos) << c.name;
    for (int16_t s : clip->samples()) ASSERT_EQ(s, 0) << c.name;
    // Reading the samples after the length must not load the file, and warn, a second time.
    EXPECT_EQ(Warnings(), before + 1) << c.name;
  }

  const int before = Warnings();
  // The suffix is added after the write, so the path names a file that was not created.
  auto missing = eng::AudioClip::LoadWav(Write("x.wav", {}) + ".missing", log_);
  EXPECT_FLOAT_EQ(missing->length(), eng::AudioClip::kSilentLength);
  EXPECT_EQ(Warnings(), before + 1);
}

TEST_F(WavLoad, AFifoDeviceFolderOrHugeFileIsRefusedAtOnceWithOneWarning) {
  // One byte more than 256 MiB.
  const testfiles::NonRegularFiles files("wav", (256u << 20u) + 1u);
  for (const testfiles::NonRegular& c : files.cases()) {
    SCOPED_TRACE(c.path);
    const int before = Warnings();
    auto clip = eng::AudioClip::LoadWav(c.path, log_);
    // Asking for the length is what triggers the read. Opening a FIFO with no writer normally
    // blocks, so the call runs under a time check.
    ASSERT_TRUE(files.ReturnsPromptly([&] { clip->length(); })) << "the read blocked";
    ASSERT_EQ(Warnings(), before + 1);
    const std::string& text = log_.Lines().back().text;
    EXPECT_NE(text.find("'" + c.path + "'"), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_FLOAT_EQ(clip->length(), eng::AudioClip::kSilentLength);
    for (int16_t s : clip->samples()) ASSERT_EQ(s, 0);
    EXPECT_EQ(Warnings(), before + 1);
  }
}

TEST(AudioClipPcm, LengthIsFramesOverRateAndBadArgumentsAreTamed) {
  // 44100 samples in two channels are 22050 frames, which last half a second at 44100 Hz.
  auto stereo = eng::AudioClip::FromPcm(std::vector<int16_t>(44100, 0), 44100, 2, "s");
  EXPECT_FLOAT_EQ(stereo->length(), 0.5f);
  EXPECT_EQ(stereo->name(), "s");
  // The fifth sample has no partner and is dropped. The rate of 0 must be replaced by a positive
  // one, as the length divides by it.
  auto odd = eng::AudioClip::FromPcm(std::vector<int16_t>(5, 0), 0, 2, "odd");
  EXPECT_EQ(odd->samples().size(), 4u);  // whole frames only
  EXPECT_GT(odd->sampleRate(), 0);
  // Six channels fall back to one, so the 10 samples count as 10 frames and last 1 second at 10
  // Hz.
  auto many = eng::AudioClip::FromPcm(std::vector<int16_t>(10, 0), 10, 6, "many");
  EXPECT_EQ(many->channels(), 1);
  EXPECT_FLOAT_EQ(many->length(), 1.0f);
}

}  // namespace
