// Save points on a store that another copy of the game writes too, and on a store that could not
// be opened at start-up: nothing either copy saved is lost, and the digest always holds.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/Engine.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/Progress.h"
#include "game/core/Sys.h"
#include "tests/game/ui/LaunchKit.h"

namespace {

using game::Globals;
using game::Progress;
using Purchase = game::Progress::Purchase;

std::string DigestOf(eng::PreferencesStore& prefs) {
  return game::Sys::MD5(game::GameSettings::current.Salt() + std::to_string(prefs.GetInt("BestScore")) +
                        std::to_string(prefs.GetInt("ScoreTotal")) + Progress::OpenedLevels(&prefs));
}

// Saved progress as a copy of the game writes it: keys and a matching digest.
void WriteProgress(eng::PreferencesStore& prefs, int best, int total, int openTheme = -1) {
  auto group = prefs.BeginGroup();
  Progress::WriteDefaultThemeKeys(prefs);
  if (openTheme > 0) prefs.SetInt(Progress::ThemeKey(openTheme), 1);
  prefs.SetInt("BestScore", best);
  prefs.SetInt("ScoreTotal", total);
  prefs.SetText("Hash", DigestOf(prefs));
  ASSERT_TRUE(group.Commit());
}

// This session's engine on a store file, and a second connection to it standing for another copy.
class SharedStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    Globals::ResetStatics();
    dir_ = std::filesystem::temp_directory_path() / ("hoplark-shared-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "prefs.sqlite").string();
    engine_.log().SetEcho(false);
    otherLog_.SetEcho(false);
    other_ = eng::PreferencesStore::Open(path_, otherLog_);
  }
  void TearDown() override {
    Globals::ResetStatics();
    std::filesystem::remove_all(dir_);
  }

  // Start-up of this session on what the file holds now.
  void Launch() {
    engine_.SetPrefs(eng::PreferencesStore::Open(path_, engine_.log()));
    Globals::sceneEngine = &engine_;
    Globals::scoreBest = prefs().GetInt("BestScore");
    Globals::scoreTotal = prefs().GetInt("ScoreTotal");
    Progress::MarkLoaded();
  }
  eng::PreferencesStore& prefs() { return *engine_.prefs(); }
  void ExpectStored(int best, int total) {
    EXPECT_EQ(other_->GetInt("BestScore"), best);
    EXPECT_EQ(other_->GetInt("ScoreTotal"), total);
    EXPECT_EQ(other_->GetText("Hash"), DigestOf(*other_)) << "the next launch keeps the progress";
    EXPECT_EQ(Globals::scoreBest, best);
    EXPECT_EQ(Globals::scoreTotal, total);
  }

  std::filesystem::path dir_;
  std::string path_;
  eng::Engine engine_;
  eng::Log otherLog_;
  std::unique_ptr<eng::PreferencesStore> other_;
};

// The other copy ends rounds (a new best, more points) while this one plays a round of its own.
TEST_F(SharedStoreTest, ARoundEndAddsItsPointsToWhatTheOtherCopySaved) {
  WriteProgress(*other_, 10, 100);
  Launch();
  WriteProgress(*other_, 30, 100 + 30);
  const struct {
    const char* name;
    int round;
    int best, total;
  } rounds[] = {
      {"below both bests", 7, 30, 137}, {"above this copy's best only", 12, 30, 149}, {"above both", 40, 40, 189}};
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.name);
    Globals::scoreTotal += r.round;
    const bool newBest = r.round > Globals::scoreBest;
    if (newBest) Globals::scoreBest = r.round;
    ASSERT_TRUE(Progress::SaveRoundEnd(newBest));
    ExpectStored(r.best, r.total);
  }
}

TEST_F(SharedStoreTest, APurchaseCountsThePointsTheStoreHoldsNow) {
  WriteProgress(*other_, 5, 300);
  Launch();
  // The other copy spends 200 on theme 2.
  WriteProgress(*other_, 5, 100, 2);
  EXPECT_EQ(Progress::SaveThemePurchase(3, 250), Purchase::TooExpensive);
  ExpectStored(5, 100);
  EXPECT_EQ(other_->GetInt("LevelID_3"), 0);
  EXPECT_EQ(Progress::SaveThemePurchase(2, 150), Purchase::AlreadyOpen) << "not charged twice";
  ExpectStored(5, 100);

  // Points this copy has not saved yet still count.
  Globals::scoreTotal += 30;
  EXPECT_EQ(Progress::SaveThemePurchase(1, 120), Purchase::Bought);
  ExpectStored(5, 10);
  EXPECT_EQ(other_->GetInt("LevelID_1"), 1);
  EXPECT_EQ(other_->GetInt("LevelID_2"), 1) << "the other copy's theme stays";
}

// Values that no copy of the game wrote (a digest that fails) are not added to: this session's
// own progress is saved over them, as a save point always did.
TEST_F(SharedStoreTest, StoredValuesWithoutTheirDigestAreNotMergedIn) {
  WriteProgress(*other_, 10, 100);
  Launch();
  other_->SetInt("ScoreTotal", 99999);
  Globals::scoreTotal += 5;
  ASSERT_TRUE(Progress::SaveRoundEnd(false));
  ExpectStored(10, 105);
}

// The file was locked by another program at start-up: the session ran in memory from zero. Once
// the lock is gone, the next save point takes the file and adds the session's points to it.
TEST(LockedStoreLaunch, TheSessionsPointsGoIntoTheStoreOnceItOpens) {
  gametest::Launches launches;
  launches.Next().LoseAfter(3);  // best 6, total 6
  const int best = Globals::scoreBest;
  launches.EditStore([](eng::PreferencesStore& prefs) { prefs.SetInt("SoundVolume", 0); });

  sqlite3* lock = nullptr;
  ASSERT_EQ(sqlite3_open(launches.prefsPath().c_str(), &lock), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(lock, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  gametest::Round& locked = launches.Next();
  ASSERT_TRUE(locked.engine().prefs()->Detached());
  EXPECT_EQ(Globals::scoreTotal, 0) << "the session starts from zero in memory";
  locked.LoseAfter(1);  // 2 points, saved in memory only: still locked
  ASSERT_EQ(Globals::scoreTotal, 2);
  EXPECT_TRUE(locked.engine().prefs()->Detached());
  ASSERT_EQ(sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(lock);

  locked.RunUntilMenu();
  locked.LoseAfter(2);  // 4 more; now the file opens
  EXPECT_FALSE(locked.engine().prefs()->Detached());
  EXPECT_EQ(Globals::scoreTotal, best + 2 + 4);
  EXPECT_EQ(Globals::scoreBest, best);
  EXPECT_EQ(locked.engine().prefs()->GetInt("SoundVolume"), 0) << "the file's settings stay";

  launches.Next();
  EXPECT_TRUE(gametest::Logged(launches.current().engine(), "Init: Cool"));
  EXPECT_EQ(Globals::scoreBest, best);
  EXPECT_EQ(Globals::scoreTotal, best + 6);
}

}  // namespace
