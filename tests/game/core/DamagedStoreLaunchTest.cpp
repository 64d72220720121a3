// A launch on a store with a fault SQLite alone would not report: the player's progress stays.
#include <gtest/gtest.h>

#include <string>

#include "game/core/Globals.h"
#include "tests/engine/store/StoreSurgery.h"
#include "tests/game/ui/LaunchKit.h"

namespace {

using game::Globals;

using gametest::Logged;

TEST(DamagedStoreLaunch, RowsOutOfOrderKeepTheProgress) {
  gametest::Launches launches;
  gametest::Round& first = launches.Next();
  first.LoseAfter(2);
  ASSERT_EQ(Globals::scoreBest, 4);
  launches.EditStore([](eng::PreferencesStore&) {});  // closed: every write is in the main file
  // "Hash" first: a lookup of it then misses, and the digest test would reset the progress.
  storetest::SwapRows(launches.prefsPath(), "BestScore", "Hash");

  gametest::Round& next = launches.Next();
  EXPECT_TRUE(Logged(next.engine(), "Init: Cool"));
  EXPECT_EQ(Globals::scoreBest, 4);
  EXPECT_EQ(Globals::scoreTotal, 4);
  EXPECT_EQ(next.engine().prefs()->GetInt("SystemCounter"), 2);
}

}  // namespace
