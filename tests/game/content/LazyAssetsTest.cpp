// Theme assets are handed out unread and read on first use, so start-up pays only for what is shown
// or played; a missing file still gives its one warning and a placeholder, now at that first use.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/ContentPaths.h"
#include "content/scene/AssetCache.h"
#include "content/scene/ContentRecords.h"
#include "engine/render/TexturePng.h"
#include "engine/scene/Log.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace {

namespace fs = std::filesystem;

// A 16-bit mono PCM WAV of `frames` samples at 8 kHz.
void WriteWav(const std::string& path, uint32_t frames) {
  std::vector<uint8_t> b;
  // Writes the low byte first, as WAV requires: put(300, 2) appends 44 and then 1, since 300 is 1
  // * 256 + 44.
  auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // Takes exactly four characters, which is why "fmt " needs its trailing blank.
  auto id = [&b](const char* s) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
  };
  id("RIFF");
  // The size counts everything after the first 8 bytes: 36 bytes of header and 2 bytes per sample,
  // so 116 for 40 frames.
  put(36 + frames * 2, 4);
  id("WAVE");
  id("fmt ");
  put(16, 4);
  put(1, 2);  // integer PCM
  put(1, 2);  // mono
  put(8000, 4);
  // Bytes per second: 8000 samples of 2 bytes each. The next two values are the bytes per frame
  // and the bits per sample.
  put(16000, 4);
  put(2, 2);
  put(16, 2);
  id("data");
  put(frames * 2, 4);
  // Sample i holds i * 100, so a test can tell from one value that the right samples were read.
  for (uint32_t i = 0; i < frames; ++i) put(i * 100, 2);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// An asset folder with one good texture (block.png, 4 x 2) and one good sound (jump.wav, 40 frames).
class AssetFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    log.SetEcho(false);
    // The test's own name is part of the folder, so the tests of this fixture do not share files.
    paths.assetDir =
        (fs::path(::testing::TempDir()) /
         ("hoplark_assets_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
            .string();
    fs::create_directories(paths.assetDir);
    // Four channels for each of 4 x 2 pixels make 32 bytes, all 200, which the test can compare
    // after the PNG is read back.
    std::vector<uint8_t> rgba(4 * 2 * 4, 200);
    ASSERT_TRUE(eng::SavePng(*eng::Texture::FromPixels(4, 2, rgba, "block"), paths.Asset("block.png"), log));
    WriteWav(paths.Asset("jump.wav"), 40);
  }
  void TearDown() override { fs::remove_all(paths.assetDir); }

  int Warnings(const std::string& about) const {
    int n = 0;
    for (const eng::LogLine& line : log.Lines())
      n += line.level == eng::LogLevel::Warning && line.text.find(about) != std::string::npos;
    return n;
  }

  eng::Log log;
  content::ContentPaths paths;
};

TEST_F(AssetFolder, OneUnreadAssetPerFileIsReadOnFirstUse) {
  content::AssetCache assets(paths, log);
  // An empty name means no asset: it gives null and leaves no line in the log.
  EXPECT_EQ(assets.Texture(""), nullptr);
  EXPECT_EQ(assets.Clip(""), nullptr);

  const eng::TexturePtr texture = assets.Texture("block.png");
  const eng::AudioClipPtr clip = assets.Clip("jump.wav");
  ASSERT_TRUE(texture && clip);
  // A second request for a name returns the same object, so a file is shared by all who ask this
  // cache for it.
  EXPECT_EQ(assets.Texture("block.png"), texture);
  EXPECT_EQ(assets.Clip("jump.wav"), clip);
  EXPECT_TRUE(texture->pending());
  EXPECT_TRUE(clip->pending());

  // Asking for the width is the first use, and it triggers the read. The pending checks must
  // therefore stay above this line.
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->pixels(), std::vector<uint8_t>(4 * 2 * 4, 200));
  // 40 samples at 8000 a second last 0.005 seconds.
  EXPECT_FLOAT_EQ(clip->length(), 40.0f / 8000.0f);
  EXPECT_FALSE(clip->pending());
  EXPECT_EQ(clip->samples()[3], 300);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AssetFolder, ThemesLoadNothingAndAMissingFileSharedByThemesWarnsOnceAtFirstUse) {
  content::AssetCache assets(paths, log);
  content::ThemeRecord first;
  first.player = "block.png";
  first.playerMask = "gone.png";
  first.platform = "gone.png";
  first.jump = "jump.wav";
  first.hit = "gone.wav";
  // The missing sound comes first in the list, so the front entry and hit should be one and the
  // same clip.
  first.split = {"gone.wav", "jump.wav"};
  content::ThemeRecord second = first;
  second.floor = "gone.png";

  const game::LevelTheme a = content::MakeLevelTheme(first, assets);
  const game::LevelTheme b = content::MakeLevelTheme(second, assets);
  EXPECT_TRUE(log.Lines().empty()) << "nothing is read while the themes are made";
  EXPECT_EQ(a.bg, nullptr);  // no file named: no texture
  // Both themes were made with the same cache, so the missing file is one object across themes as
  // well as within one.
  EXPECT_EQ(b.floor, a.platform);
  EXPECT_EQ(a.soundSet.split.front(), a.soundSet.hit);
  for (const eng::TexturePtr& t : {a.player, a.playerMask, a.platform}) EXPECT_TRUE(t->pending());
  for (const eng::AudioClipPtr& c : {a.soundSet.jump, a.soundSet.hit}) EXPECT_TRUE(c->pending());

  // This first use finds the file missing and turns the shared texture into a single white pixel.
  // The mask on the next line is the same object, so it is already resolved and adds no second
  // warning.
  EXPECT_EQ(b.floor->width(), 1);
  EXPECT_EQ(a.playerMask->pixels(), std::vector<uint8_t>(4, 255));
  EXPECT_EQ(Warnings("gone.png"), 1);
  // A missing sound becomes a silent clip of fixed length, again with one warning however many
  // places refer to it.
  EXPECT_FLOAT_EQ(a.soundSet.hit->length(), eng::AudioClip::kSilentLength);
  EXPECT_FLOAT_EQ(b.soundSet.split.front()->length(), eng::AudioClip::kSilentLength);
  EXPECT_EQ(Warnings("gone.wav"), 1);

  EXPECT_EQ(a.player->width(), 4);
  EXPECT_EQ(b.soundSet.jump->frames(), 40);
  // The two lines are the warnings for the two missing files; reading the good ones logs nothing.
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(MainSceneAssets, StartUpReadsNoThemeFileAndAJumpReadsOnlyTheSoundItPlays) {
  gametest::Round round;
  round.session().Frames(1);
  const std::vector<game::LevelTheme>& themes = game::Globals::data->levelTheme;
  ASSERT_GE(themes.size(), 10u);
  for (const game::LevelTheme& theme : themes) {
    // All eight textures must exist in each theme, because a null one could not be asked whether
    // it is pending.
    for (const eng::TexturePtr& t : {theme.player, theme.playerMask, theme.platform, theme.platformMask, theme.bg,
                                     theme.bgMask, theme.floor, theme.floorMask}) {
      ASSERT_TRUE(t) << theme.name;
      EXPECT_TRUE(t->pending()) << t->name();
    }
    EXPECT_TRUE(theme.soundSet.jump->pending()) << theme.soundSet.jump->name();
    EXPECT_TRUE(theme.soundSet.hit->pending()) << theme.soundSet.hit->name();
  }

  round.Start();
  round.HoldNextAt(0.0f);
  round.JumpAndLand();
  // Read after the jump, so it names the theme that was in use while the sound played.
  const size_t current = static_cast<size_t>(game::Globals::themeID);
  ASSERT_LT(current, themes.size());
  EXPECT_FALSE(themes[current].soundSet.jump->pending()) << "the jump played its theme's sound";
  EXPECT_GT(themes[current].soundSet.jump->length(), eng::AudioClip::kSilentLength);
  for (size_t i = 0; i < themes.size(); ++i) {
    // The theme in play is skipped because its files may have been read; the sounds and player
    // textures of the others must still be untouched.
    if (i == current) continue;
    EXPECT_TRUE(themes[i].soundSet.jump->pending()) << themes[i].soundSet.jump->name();
    EXPECT_TRUE(themes[i].player->pending()) << themes[i].player->name();
  }
  // Covers the whole run from start-up to landing, so a file that was missing at its first use
  // would show up here.
  for (const eng::LogLine& line : round.engine().log().Lines())
    EXPECT_NE(line.level, eng::LogLevel::Warning) << line.text;
}

}  // namespace
