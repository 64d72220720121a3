/*
 * Checks how progress is saved and how a digest ties the saved values together. The digest text
 * joins the salt, the best score, the total and the theme flags; the scores come from the registry
 * in memory and the flags from the store. Saving refreshes the digest, and `CheckHash` computes it
 * again and compares it with the one held in the registry. Since the registry is static and
 * shared, the fixture resets it around each test and publishes an engine with its own in-memory
 * store. Scores and theme keys must be in place before a test saves or compares.
 */
#include "game/core/Progress.h"

#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/Sys.h"

namespace {

using game::Globals;
using game::Progress;

// An engine with an empty in-memory store, published to the registry as a loaded scene would.
class ProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come first, because it also clears the engine pointer that is set at the
    // end of this method.
    Globals::ResetStatics();
    engine_.log().SetEcho(false);
    engine_.SetPrefs(eng::PreferencesStore::OpenInMemory(engine_.log()));
    Globals::sceneEngine = &engine_;
  }
  // Drops the registry's pointer to `engine_` before the fixture and its engine are destroyed.
  void TearDown() override { Globals::ResetStatics(); }

  eng::PreferencesStore& prefs() { return *engine_.prefs(); }
  // Expected digests use the salt currently in force, so the tests don't depend on its text.
  static std::string Salt() { return game::GameSettings::current.Salt(); }

  eng::Engine engine_;
};

TEST_F(ProgressTest, OpenedLevelsListsEveryThemeKeyInOrder) {
  EXPECT_EQ(Globals::GetOpenedLevels(), "0000000000");  // missing keys read as 0
  Progress::WriteDefaultThemeKeys(prefs());
  EXPECT_EQ(Globals::GetOpenedLevels(), "1000000000");
  // Each key fills the place of its own number, counted from zero, so keys 2 and 9 change the
  // third and the last digit.
  prefs().SetInt("LevelID_2", 1);
  prefs().SetInt("LevelID_9", 1);
  EXPECT_EQ(Globals::GetOpenedLevels(), "1010000001");
  prefs().SetInt("LevelID_5", 12);  // any other value keeps all its digits
  EXPECT_EQ(Globals::GetOpenedLevels(), "10100120001");
  EXPECT_EQ(Progress::ThemeKey(7), "LevelID_7");
}

TEST_F(ProgressTest, DigestCoversSaltBestTotalAndOpenThemes) {
  EXPECT_TRUE(game::GameSettings::IsValidSalt(Salt()));
  Progress::WriteDefaultThemeKeys(prefs());
  EXPECT_EQ(Progress::DigestText(&prefs()), Salt() + "00" + "1000000000");
  Globals::scoreBest = -3;
  Globals::scoreTotal = 120;
  // The numbers are joined as plain decimal text with no separator, so -3 and 120 become "-3120".
  EXPECT_EQ(Progress::DigestText(&prefs()), Salt() + "-3120" + "1000000000");
  EXPECT_EQ(Progress::Digest(&prefs()), game::Sys::MD5(Salt() + "-31201000000000"));
}

TEST_F(ProgressTest, CrashResetsProgressWithAMatchingDigest) {
  prefs().SetInt("LastTheme", 4);
  prefs().SetInt("SoundVolume", 0);
  prefs().SetInt("LevelID_4", 1);
  Globals::scoreBest = 57;
  Globals::scoreTotal = 900;
  Globals::hash = "not a digest";
  // The planted text is no digest, so this confirms the mismatch before the reset is called.
  EXPECT_FALSE(Globals::CheckHash());

  Globals::Crash();
  EXPECT_EQ(Globals::scoreBest, 0);
  EXPECT_EQ(Globals::scoreTotal, 0);
  EXPECT_EQ(prefs().GetInt("BestScore"), 0);
  // A missing key also reads as 0, so only this check proves that the reset wrote the value.
  EXPECT_TRUE(prefs().HasKey("BestScore"));
  EXPECT_EQ(prefs().GetInt("ScoreTotal"), 0);
  EXPECT_EQ(Globals::GetOpenedLevels(), "1000000000");
  // The opened theme 4 is closed again, so the new digest covers two zero scores and only the
  // first flag.
  EXPECT_EQ(prefs().GetText("Hash"), game::Sys::MD5(Salt() + "00" + "1000000000"));
  EXPECT_EQ(Globals::hash, prefs().GetText("Hash"));
  EXPECT_TRUE(Globals::CheckHash());
  // Not progress: left alone.
  EXPECT_EQ(prefs().GetInt("LastTheme"), 4);
  EXPECT_EQ(prefs().GetInt("SoundVolume"), 0);
}

TEST_F(ProgressTest, CheckHashIsExactTextEquality) {
  Progress::WriteDefaultThemeKeys(prefs());
  Globals::scoreBest = 3;
  Globals::scoreTotal = 5;
  const std::string digest = Progress::Digest(&prefs());
  const struct {
    std::string stored;
    // The near misses are an empty text, one missing its first character and one with a character
    // added, so a prefix or partial match would fail.
    bool matches;
  } cases[] = {{digest, true}, {"", false}, {digest.substr(1), false}, {digest + "0", false}};
  for (const auto& c : cases) {
    Globals::hash = c.stored;
    EXPECT_EQ(Globals::CheckHash(), c.matches) << c.stored;
  }
  std::string upper = digest;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  ASSERT_NE(upper, digest);  // a digest of only digits would make this case meaningless
  Globals::hash = upper;
  EXPECT_FALSE(Globals::CheckHash());
  // An edited total no longer matches the stored digest.
  Globals::hash = digest;
  Globals::scoreTotal = 6;
  EXPECT_FALSE(Globals::CheckHash());
}

TEST_F(ProgressTest, RoundEndWritesBestOnlyOnANewBest) {
  Progress::WriteDefaultThemeKeys(prefs());
  prefs().SetInt("BestScore", 10);
  Globals::scoreBest = 10;
  Globals::scoreTotal = 44;
  // The result says whether the save reached a store. With false, the stored best isn't part of
  // what this test expects to change.
  EXPECT_TRUE(Progress::SaveRoundEnd(false));
  EXPECT_EQ(prefs().GetInt("ScoreTotal"), 44);
  EXPECT_EQ(prefs().GetInt("BestScore"), 10);

  // The in-memory best is what a new best stores; without newBest it would not reach the store.
  Globals::scoreBest = 12;
  Globals::scoreTotal = 56;
  EXPECT_TRUE(Progress::SaveRoundEnd(true));
  EXPECT_EQ(prefs().GetInt("BestScore"), 12);
  EXPECT_EQ(prefs().GetInt("ScoreTotal"), 56);
  // Best 12 and total 56 give "1256" in front of the flags.
  EXPECT_EQ(prefs().GetText("Hash"), game::Sys::MD5(Salt() + "1256" + "1000000000"));
  EXPECT_TRUE(Globals::CheckHash());
}

TEST_F(ProgressTest, ThemePurchaseStoresKeyTotalAndDigestOverTheNewKey) {
  Progress::WriteDefaultThemeKeys(prefs());
  Globals::scoreBest = 57;
  Globals::scoreTotal = 400;
  EXPECT_EQ(Progress::SaveThemePurchase(3, 250), Progress::Purchase::Bought);
  // The price is taken from the total in memory: 400 - 250 = 150.
  EXPECT_EQ(Globals::scoreTotal, 150);
  EXPECT_EQ(prefs().GetInt("LevelID_3"), 1);
  EXPECT_EQ(prefs().GetInt("ScoreTotal"), 150);
  // The flags already show theme 3 as open, so the key has to be written before the digest is
  // computed. In the other order, the stored digest would not match at the next check.
  EXPECT_EQ(prefs().GetText("Hash"), game::Sys::MD5(Salt() + "57" + "150" + "1001000000"));
  EXPECT_EQ(Globals::hash, prefs().GetText("Hash"));
}

TEST_F(ProgressTest, WithoutAStoreNothingIsSavedButTheDigestStillFollows) {
  // Only the registry loses sight of the engine. The fixture still owns it, so the store can be
  // inspected at the end.
  Globals::sceneEngine = nullptr;
  Globals::scoreBest = 2;
  Globals::scoreTotal = 9;
  EXPECT_FALSE(Progress::SaveRoundEnd(true));
  // Without a store every theme flag reads as 0, the first one included, and the scores 2 and 9
  // give "29".
  EXPECT_EQ(Globals::hash, game::Sys::MD5(Salt() + "29" + "0000000000"));
  EXPECT_TRUE(Globals::CheckHash());
  EXPECT_FALSE(prefs().HasKey("ScoreTotal"));
}

TEST(GameSettingsTest, SaltMustBe31WordCharacters) {
  // The cases try 30 and 32 characters around the required 31, then a space and a hyphen at the
  // right length, so length and character set are each tested alone.
  const struct {
    const char* salt;
    bool valid;
  } cases[] = {{"Hoplark_progress_digest_salt_01", true},
               {"abcdefghijklmnopqrstuvwxyz01234", true},
               {"abcdefghijklmnopqrstuvwxyz0123", false},
               {"abcdefghijklmnopqrstuvwxyz012345", false},
               {"abcdefghijklmnopqrstuvwxyz 1234", false},
               {"abcdefghijklmnopqrstuvwxyz-1234", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(game::GameSettings::IsValidSalt(c.salt), c.valid) << c.salt;
  game::GameSettings settings;
  settings.digestSalt = "bad salt";
  // A salt that breaks the rule is replaced by the default, while a valid one is used as given.
  EXPECT_EQ(settings.Salt(), game::GameSettings::kDefaultDigestSalt);
  settings.digestSalt = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123";
  EXPECT_EQ(settings.Salt(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123");
}

}  // namespace
