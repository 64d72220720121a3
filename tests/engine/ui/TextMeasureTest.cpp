// [UI][Text] Measuring labels with FreeType, headless, and fitting rectangles to them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "tests/engine/platform/NonRegularFiles.h"
#include "tests/engine/ui/UiFixture.h"

namespace eng::test {
namespace {

struct TextFixture : ::testing::Test {
  UiFixture f;
  Text* label = nullptr;
  RectTransform* rect = nullptr;

  void SetUp() override {
    rect = f.AddRect("Label", nullptr, {0.5f, 0.5f}, {10.0f, 10.0f}, {0.0f, 0.0f});
    label = rect->gameObject().AddComponent<Text>();
    label->fontSize = 48.0f;
  }
  Vec2 Measure(const std::string& s) {
    label->setText(s);
    return label->PreferredSize();
  }
};

TEST_F(TextFixture, LongerTextIsWiderAndMoreLinesAreTaller) {
  const Vec2 one = Measure("Score");
  const Vec2 longer = Measure("Score: 1234");
  const Vec2 twoLines = Measure("Score\nScore");
  EXPECT_GT(one.x, 0.0f);
  EXPECT_GT(longer.x, one.x);
  EXPECT_FLOAT_EQ(longer.y, one.y);
  EXPECT_FLOAT_EQ(twoLines.x, one.x);  // the widest line counts
  EXPECT_FLOAT_EQ(twoLines.y, 2.0f * one.y);
  // DejaVu Sans: line height a little over one em.
  EXPECT_GT(one.y, 48.0f);
  EXPECT_LT(one.y, 48.0f * 1.3f);
}

TEST_F(TextFixture, SizeScalesWithFontSizeAndLineSpacing) {
  const Vec2 base = Measure("Best 42");
  label->fontSize = 96.0f;
  const Vec2 doubled = label->PreferredSize();
  EXPECT_NEAR(doubled.x, 2.0f * base.x, 1e-3f);
  EXPECT_NEAR(doubled.y, 2.0f * base.y, 1e-3f);
  label->fontSize = 48.0f;
  label->lineSpacing = 1.5f;
  EXPECT_NEAR(label->PreferredSize().y, 1.5f * base.y, 1e-3f);
}

TEST_F(TextFixture, CyrillicMeasuresWithRealGlyphs) {
  const Vec2 russian = Measure("Лучший счёт");
  const Vec2 ukrainian = Measure("Її ґанок");
  EXPECT_GT(russian.x, 100.0f);
  EXPECT_GT(ukrainian.x, 50.0f);
  Font font(kFontPath);
  ASSERT_TRUE(font.IsValid());
  for (uint32_t cp : {0x41Fu, 0x451u, 0x457u, 0x491u, 0x44Fu}) EXPECT_NE(font.GlyphIndex(cp), 0u) << cp;
}

// The font's kerning pulls pairs like "AV" and "Ty" together: narrower than their advances alone.
TEST_F(TextFixture, KernedPairsAreTighterThanTheirAdvances) {
  Font font(kFontPath);
  ASSERT_TRUE(font.IsValid());
  for (const char* pair : {"AV", "Ty", "VA", "To"}) {
    const float unkerned = font.Advance(static_cast<uint8_t>(pair[0])) + font.Advance(static_cast<uint8_t>(pair[1]));
    const float kern =
        font.Kerning(font.GlyphIndex(static_cast<uint8_t>(pair[0])), font.GlyphIndex(static_cast<uint8_t>(pair[1])));
    EXPECT_LT(kern, -0.01f) << pair;
    EXPECT_NEAR(font.LineAdvance(pair), unkerned + kern, 1e-6f) << pair;
    EXPECT_NEAR(Measure(pair).x, (unkerned + kern) * 48.0f, 1e-3f) << pair;
  }
  // Pairs without kerning, and the missing glyph, measure as their plain advances.
  EXPECT_FLOAT_EQ(font.LineAdvance("HH"), 2.0f * font.Advance('H'));
  EXPECT_FLOAT_EQ(font.Kerning(0, font.GlyphIndex('V')), 0.0f);
}

// Widths are remembered; whether a line comes from memory, or the memory was emptied past its
// cap, the width is the same as measuring it afresh in a new font object.
TEST_F(TextFixture, RememberedWidthsMatchFreshMeasurements) {
  Font font(kFontPath);
  ASSERT_TRUE(font.IsValid());
  const float first = font.LineAdvance("AV Ty");
  EXPECT_FLOAT_EQ(font.LineAdvance("AV Ty"), first);
  for (int i = 0; i < 2000; ++i) (void)font.LineAdvance("line " + std::to_string(i));
  EXPECT_FLOAT_EQ(font.LineAdvance("AV Ty"), first);
  Font fresh(kFontPath);
  EXPECT_FLOAT_EQ(fresh.LineAdvance("line 1999"), font.LineAdvance("line 1999"));
  EXPECT_FLOAT_EQ(fresh.LineAdvance("line 3"), font.LineAdvance("line 3"));
}

TEST_F(TextFixture, FitToTextResizesOnForcedRebuild) {
  label->fitToText = true;
  label->setText("7");
  f.ui->ForceRebuildLayoutImmediate(*rect);
  const float narrow = rect->size().x;
  EXPECT_FLOAT_EQ(narrow, label->PreferredSize().x);
  EXPECT_FLOAT_EQ(rect->size().y, label->PreferredSize().y);

  label->setText("7000");
  EXPECT_FLOAT_EQ(rect->size().x, narrow);  // nothing moves until a layout runs
  f.ui->ForceRebuildLayoutImmediate(*rect);
  EXPECT_FLOAT_EQ(rect->size().x, label->PreferredSize().x);
  EXPECT_GT(rect->size().x, 3.0f * narrow);

  label->setText("70");  // the frame's layout fits too
  f.Frame();
  EXPECT_FLOAT_EQ(rect->size().x, label->PreferredSize().x);
}

TEST_F(TextFixture, EmptyAndMalformedTextAreSafe) {
  const Vec2 empty = Measure("");
  EXPECT_FLOAT_EQ(empty.x, 0.0f);
  EXPECT_GT(empty.y, 0.0f);  // still one line
  const Vec2 broken = Measure(std::string("a\xC3") + "\xFF\xE2\x82");
  EXPECT_GT(broken.x, Measure("a").x);  // bad bytes draw as replacement marks
}

TEST(TextWithoutFont, MissingFontWarnsOnceAndMeasuresZero) {
  UiFixture f(540, 960, "/nonexistent/font.ttf");
  RectTransform* rect = f.AddRect("Label", nullptr, {0.5f, 0.5f}, {10.0f, 10.0f}, {0.0f, 0.0f});
  auto* label = rect->gameObject().AddComponent<Text>();
  label->setText("Hello");
  EXPECT_EQ(label->PreferredSize(), Vec2(0.0f));
  EXPECT_FALSE(f.ui->hasFont());
  int warnings = 0;
  for (const LogLine& line : f.engine.log().Lines()) warnings += line.level == LogLevel::Warning ? 1 : 0;
  EXPECT_EQ(warnings, 1);
  f.Frame();
  std::vector<OverlayQuad> quads;
  f.ui->CollectOverlay(quads);
  EXPECT_TRUE(quads.empty());
}

TEST(Utf8, DecodesAndReplacesBadSequences) {
  struct Case {
    std::string bytes;
    std::vector<uint32_t> codepoints;
  };
  const Case cases[] = {
      {"Ab", {'A', 'b'}},
      {"\xD0\x9F\xD1\x91", {0x41F, 0x451}},  // "Пё"
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", {0x20AC, 0x1F600}},
      {"\xC0\xAF", {kReplacementCharacter, kReplacementCharacter}},                             // overlong '/'
      {"\xED\xA0\x80", {kReplacementCharacter, kReplacementCharacter, kReplacementCharacter}},  // surrogate
      {"x\xE2\x82", {'x', kReplacementCharacter, kReplacementCharacter}},                       // cut short
      {"\x80z", {kReplacementCharacter, 'z'}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    for (size_t i = 0; i < c.bytes.size();) got.push_back(NextCodepoint(c.bytes, i));
    EXPECT_EQ(got, c.codepoints) << c.bytes;
  }
}

}  // namespace
}  // namespace eng::test

// A font path that names a FIFO, a device, a folder or a huge file leaves text unmeasured and
// undrawn, as a missing font does, instead of holding up start-up in FreeType's own read.
TEST(FontFile, NoRegularFileGivesNoFontAndReturnsAtOnce) {
  const testfiles::NonRegularFiles files("font", 64u * 1024u * 1024u + 1u);
  for (const testfiles::NonRegular& c : files.cases()) {
    bool valid = true;
    EXPECT_TRUE(files.ReturnsPromptly([&] { valid = eng::Font(c.path).IsValid(); })) << c.path;
    EXPECT_FALSE(valid) << c.path;
  }
}

// Sessions run one after another on a thread share its opened face; another thread gets its own,
// and a file changed on disk is opened afresh rather than served from memory.
TEST(FontFile, OpenSharesAFacePerThreadAndReopensAChangedFile) {
  std::string pattern = testing::TempDir() + "font-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string path = pattern + "/face.ttf";
  std::filesystem::copy_file(eng::test::kFontPath, path);

  const std::shared_ptr<eng::Font> first = eng::Font::Open(path);
  ASSERT_TRUE(first->IsValid());
  EXPECT_EQ(eng::Font::Open(path).get(), first.get());
  std::shared_ptr<eng::Font> elsewhere;
  std::thread([&] { elsewhere = eng::Font::Open(path); }).join();
  ASSERT_NE(elsewhere, nullptr);
  EXPECT_TRUE(elsewhere->IsValid());
  EXPECT_NE(elsewhere.get(), first.get());

  std::ofstream(path, std::ios::trunc) << "not a font";
  EXPECT_FALSE(eng::Font::Open(path)->IsValid());
  std::filesystem::remove(path);
  EXPECT_FALSE(eng::Font::Open(path)->IsValid());
  EXPECT_TRUE(first->IsValid());  // a session still holding the old face keeps it
  std::filesystem::remove_all(pattern);
}
