// A damaged scores file at launch: set aside, rebuilt, and the best saved in the progress store
// goes onto the fresh board again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/DesktopGamesService.h"
#include "game/core/Globals.h"
#include "game/services/Leaderboard.h"
#include "tests/game/ui/LaunchKit.h"

namespace {

using game::Globals;

// Three launches share one set of saved files: the first earns a best of 4, the second starts on a
// scores file overwritten with junk, and the third checks that the repair lasted. The best
// outlives the damage because the progress store, whose values the test leaves unchanged, holds it
// too.
TEST(DamagedScoresLaunch, TheStoredBestIsReportedAgainOnTheRebuiltBoard) {
  gametest::Launches launches;
  gametest::Round& first = launches.Next();
  first.LoseAfter(2);
  first.RunUntilMenu();
  ASSERT_EQ(Globals::scoreBest, 4);
  launches.EditStore([](eng::PreferencesStore&) {});
  const std::string scores = eng::DesktopGamesService::PathBeside(launches.prefsPath());
  ASSERT_TRUE(std::filesystem::exists(scores));
  std::ofstream(scores, std::ios::binary | std::ios::trunc) << std::string(8192, '\x33');
  // A write-ahead log left beside the file could let SQLite bring good pages back over the junk.
  std::filesystem::remove(scores + "-wal");

  gametest::Round& next = launches.Next();
  next.session().Frames(3);
  const game::Leaderboard& board = *Globals::leaderboard;
  ASSERT_EQ(board.reports().size(), 1u) << "the best is reported once, without a new round";
  EXPECT_EQ(board.reports()[0].score, 4);
  EXPECT_EQ(board.reports()[0].ok, true);
  // Each matching line adds 1, so a warning repeated within this launch fails too.
  int warnings = 0;
  for (const auto& line : next.engine().log().Lines())
    warnings += line.text.find("Leaderboard scores:") != std::string::npos;
  EXPECT_EQ(warnings, 1);

  gametest::Round& third = launches.Next();
  third.session().Frames(3);
  EXPECT_TRUE(Globals::leaderboard->reports().empty()) << "a sound board is not reported to again";
  Globals::leaderboard->GetMyScores();
  // Loaded scores arrive between frames, so one more has to run.
  third.session().Frames(1);
  ASSERT_EQ(Globals::leaderboard->loaded().size(), 1u);
  EXPECT_EQ(Globals::leaderboard->loaded()[0].value, 4);
}

}  // namespace
