// [Render][Texture] A PNG texture reads its file when its size or pixels are first needed: then it
// has the file's size and pixels, or, for a bad file, one warning at that first use and a white pixel.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/RegularFile.h"
#include "engine/render/TexturePng.h"
#include "engine/scene/Log.h"
#include "tests/engine/platform/NonRegularFiles.h"
#include "tests/engine/render/RenderTestKit.h"

namespace {

using namespace rendertest;

// 4 x 2: left half opaque red, right half translucent blue, so pixels and opacity both show.
std::shared_ptr<eng::Texture> Source() {
  return MakeTexture(4, 2, [](int x, int) { return x < 2 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 0.5f); });
}

// Fixture with a quiet log and a list of temporary files. Tests take their paths from TempFile and
// compare Warnings() before and after a step.
class LazyPng : public ::testing::Test {
 protected:
  LazyPng() { log_.SetEcho(false); }
  ~LazyPng() override {
    // Some paths were never written or are already gone; std::remove then just returns an error,
    // which is ignored.
    for (const std::string& path : files_) std::remove(path.c_str());
  }
  // Records the path for removal but creates nothing, so a test can also use it to name a missing
  // file. The returned copy stays valid when the list grows.
  std::string TempFile(const std::string& name) {
    files_.push_back(::testing::TempDir() + "hoplark_lazy_" + name);
    return files_.back();
  }
  size_t Warnings() const {
    size_t n = 0;
    for (const auto& line : log_.Lines()) n += line.level == eng::LogLevel::Warning;
    return n;
  }
  // A pending texture reports here at its first use, not at load, so the log must outlive it. The
  // tests keep their textures in local variables, which go before this member.
  eng::Log log_;
  std::vector<std::string> files_;
};

TEST_F(LazyPng, TheFileIsReadOnceAtFirstUseWithItsSizeAndPixels) {
  const auto source = Source();
  const std::string path = TempFile("late.png");
  // Clears what an earlier run may have left, so there is no file at all when LoadPng is called.
  std::remove(path.c_str());
  auto texture = eng::Texture::LoadPng(path, log_);
  // Written only after LoadPng: a texture that read at load would be the placeholder.
  ASSERT_TRUE(eng::SavePng(*source, path, log_));
  EXPECT_TRUE(texture->pending());
  EXPECT_EQ(texture->name(), path);
  EXPECT_EQ(texture->version(), 1u);
  EXPECT_TRUE(texture->pending()) << "the name and version need no read";

  // Asking for the width is the first use and triggers the read.
  EXPECT_EQ(texture->width(), 4);
  EXPECT_FALSE(texture->pending());
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->pixels(), source->pixels());
  // The right half has alpha 0.5, so the answer has to come from the file's pixels.
  EXPECT_FALSE(texture->opaque());

  // Read once: the file going away later changes nothing.
  std::remove(path.c_str());
  EXPECT_EQ(texture->pixels(), source->pixels());
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(Warnings(), 0u);
}

TEST_F(LazyPng, NewPixelsForAnUnreadTextureAreFittedToTheFileSize) {
  const std::string path = TempFile("resized.png");
  ASSERT_TRUE(eng::SavePng(*Source(), path, log_));
  auto texture = eng::Texture::LoadPng(path, log_);
  // Fitting needs the file's size, so even replacing the pixels reads the file first. The 4 bytes
  // given become 4 * 2 * 4 = 32: the first pixel is all 9, the other seven are filled with 255.
  texture->SetPixels(std::vector<uint8_t>(4, 9));
  EXPECT_FALSE(texture->pending());
  EXPECT_EQ(texture->width(), 4);
  ASSERT_EQ(texture->pixels().size(), 4u * 2u * 4u);
  EXPECT_EQ(texture->pixels()[3], 9);
  EXPECT_EQ(texture->pixels()[4], 255);  // padded past the given pixels
  // Version 1 while pending, plus one for SetPixels: the read itself does not count as a change.
  EXPECT_EQ(texture->version(), 2u);
  EXPECT_EQ(Warnings(), 0u);
}

struct FirstUse {
  const char* name;
  std::function<void(eng::Texture&)> use;
};

TEST_F(LazyPng, ABadFileWarnsOnceAtFirstUseWhicheverUseComesFirst) {
  const std::string damaged = TempFile("damaged.png");
  std::ofstream(damaged, std::ios::binary) << "\x89PNG not really";
  // The first half of a real PNG: its header still gives 64 x 64, but the pixel data breaks off.
  // The texture must nevertheless become 1 x 1 and not keep the header's size.
  const std::string cut = TempFile("cut.png");
  {
    const std::string whole = TempFile("whole.png");
    ASSERT_TRUE(eng::SavePng(*MakeTexture(64, 64, [](int x, int y) { return Color(x / 64.0f, y / 64.0f, 0.5f, 1); }),
                             whole, log_));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the file is loaded.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  const std::string files[] = {TempFile("missing.png"), damaged, cut};
  const FirstUse uses[] = {
      {"width", [](eng::Texture& t) { EXPECT_EQ(t.width(), 1); }},
      {"height", [](eng::Texture& t) { EXPECT_EQ(t.height(), 1); }},
      {"pixels", [](eng::Texture& t) { EXPECT_EQ(t.pixels().size(), 4u); }},
      {"opaque", [](eng::Texture& t) { EXPECT_TRUE(t.opaque()); }},
      {"SetPixels",
       [](eng::Texture& t) {
         t.SetPixels({1, 2, 3, 4});
       }},
  };
  for (const std::string& path : files) {
    for (const FirstUse& first : uses) {
      SCOPED_TRACE(path + " first used by " + first.name);
      const size_t before = Warnings();
      // A new texture for each pair of file and use, as a first use can happen just once per
      // texture.
      auto texture = eng::Texture::LoadPng(path, log_);
      ASSERT_TRUE(texture);
      EXPECT_EQ(Warnings(), before) << "nothing is read at load";
      first.use(*texture);
      ASSERT_EQ(Warnings(), before + 1);
      // rfind with position 0 matches at the start only, so this is a prefix test; the reason
      // after the colon is left open.
      EXPECT_EQ(log_.Lines().back().text.rfind("Texture: cannot load '" + path + "': ", 0), 0u)
          << log_.Lines().back().text;
      // A usable 1x1 placeholder named after the file, and no second warning.
      EXPECT_EQ(texture->width(), 1);
      EXPECT_EQ(texture->height(), 1);
      EXPECT_EQ(texture->name(), path);
      // Pixels given by SetPixels replace the white placeholder; 4 bytes are exactly one pixel, so
      // nothing is cut or padded.
      const std::vector<uint8_t> expected =
          std::string(first.name) == "SetPixels" ? std::vector<uint8_t>{1, 2, 3, 4} : std::vector<uint8_t>(4, 255);
      EXPECT_EQ(texture->pixels(), expected);
      first.use(*texture);
      EXPECT_EQ(Warnings(), before + 1);
    }
  }
}

TEST_F(LazyPng, AFifoDeviceFolderOrHugeFileIsRefusedAtOnceWithOneWarning) {
  // The size passed is one byte over the read limit, the smallest that has to be refused.
  const testfiles::NonRegularFiles files("png", eng::kMaxReadBytes + 1);
  for (const testfiles::NonRegular& c : files.cases()) {
    SCOPED_TRACE(c.path);
    const size_t before = Warnings();
    auto texture = eng::Texture::LoadPng(c.path, log_);
    // Opening a FIFO with no writer can block for ever, so the first use runs under a time check.
    // LoadPng above needs none, since it does not read.
    ASSERT_TRUE(files.ReturnsPromptly([&] { texture->width(); })) << "the read blocked";
    ASSERT_EQ(Warnings(), before + 1);
    const std::string& text = log_.Lines().back().text;
    EXPECT_EQ(text.rfind("Texture: cannot load '" + c.path + "': ", 0), 0u) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_EQ(texture->width(), 1);
    EXPECT_EQ(texture->height(), 1);
    EXPECT_EQ(texture->pixels(), std::vector<uint8_t>(4, 255));
    EXPECT_EQ(Warnings(), before + 1);
  }
}

class LazyPngDrawing : public OffscreenScene {};

TEST_F(LazyPngDrawing, OnlyDrawnTexturesAreReadAndTheyDrawTheFilePixels) {
  const std::string shown = ::testing::TempDir() + "hoplark_lazy_drawn.png";
  const std::string hidden = ::testing::TempDir() + "hoplark_lazy_hidden_missing.png";
  // The file must be missing: if the hidden sprite's texture were read after all, a warning would
  // give it away.
  std::remove(hidden.c_str());
  // 8 x 8: red on the left half, blue on the right, opaque.
  ASSERT_TRUE(eng::SavePng(*MakeTexture(8, 8, [](int x, int) { return x < 4 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1); }),
                           shown, engine.log()));
  // A white tint leaves the file's colours unchanged on the screen.
  auto* sprite = AddSprite("shown", {0, 0, 0}, Color(1, 1, 1, 1));
  sprite->size = {2.0f, 2.0f};
  sprite->setSprite(eng::Texture::LoadPng(shown, engine.log()));
  auto* off = AddSprite("hidden", {0, 0, 0}, Color(1, 1, 1, 1));
  off->setSprite(eng::Texture::LoadPng(hidden, engine.log()));
  // Switched off before the frame is drawn, so drawing has no reason to ask for its texture's size
  // or pixels.
  off->gameObject().SetActive(false);

  const auto frame = DrawFrame();
  ASSERT_TRUE(frame);
  EXPECT_FALSE(sprite->sprite()->pending());
  // A non-zero handle shows that the pixels were uploaded as well as read.
  EXPECT_NE(sprite->sprite()->gpuHandle, 0u);
  // One sample well inside each colour, away from the seam in the middle where filtering mixes red
  // and blue.
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 16, 32), Color(1, 0, 0, 1)), 2.0f / 255.0f);
  EXPECT_LT(MaxChannelDifference(PixelAt(*frame, 48, 32), Color(0, 0, 1, 1)), 2.0f / 255.0f);
  // The hidden sprite's file was never needed: not read, not uploaded, no warning.
  EXPECT_TRUE(off->sprite()->pending());
  EXPECT_EQ(off->sprite()->gpuHandle, 0u);
  for (const auto& line : engine.log().Lines()) EXPECT_NE(line.level, eng::LogLevel::Warning) << line.text;
  std::remove(shown.c_str());
}

}  // namespace
