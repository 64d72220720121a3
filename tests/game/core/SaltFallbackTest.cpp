// A launch that cannot read the settings file must not reset the player's progress.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/ContentPaths.h"
#include "content/scene/ContentLoader.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "tests/game/ui/LaunchKit.h"

namespace {

namespace fs = std::filesystem;
using game::Globals;

using gametest::Logged;

// The built-in salt has to equal the one loaded from the shipped settings, because a launch on the
// fallback must compute the same digest for the same saved values.
TEST(SaltFallback, TheBuiltInSaltIsTheShippedOne) {
  eng::Log log;
  log.SetEcho(false);
  const content::ContentLoader loader(content::ContentPaths::Default(), log);
  EXPECT_EQ(loader.LoadSettings().digestSalt, game::GameSettings::kDefaultDigestSalt);
}

TEST(SaltFallback, ProgressSurvivesLaunchesWithoutAReadableSettingsFile) {
  // The shipped data files, with settings.json missing or damaged.
  const fs::path data = fs::temp_directory_path() / ("hoplark-nosettings-" + std::to_string(::getpid()));
  // Clears anything left by an earlier process with the same id; a stale settings.json would spoil
  // the first pass below, which needs the file to be absent.
  fs::remove_all(data);
  fs::create_directories(data);
  const std::string shipped = content::ContentPaths::Default().dataDir;
  for (const char* file : {"palettes.json", "themes.json", "texts.json"})
    fs::copy_file(shipped + "/" + file, data / file);

  gametest::Launches launches;
  gametest::Round& first = launches.Next();
  first.LoseAfter(2);
  // Two perfect landings at 2 points each give 4, the value each later launch has to bring back.
  ASSERT_EQ(Globals::scoreBest, 4);

  // The empty string must stay first: it writes no file, and once a later pass has written
  // settings.json it remains in the directory. The second entry is valid JSON with a number as the
  // salt, the third does not parse.
  for (const char* settings : {"", "{\"digestSalt\": 7}", "not json"}) {
    if (*settings) std::ofstream(data / "settings.json") << settings;
    ::setenv("HOPLARK_DATA_DIR", data.c_str(), 1);
    gametest::Round& without = launches.Next();
    ::unsetenv("HOPLARK_DATA_DIR");
    EXPECT_TRUE(Logged(without.engine(), "Init: Cool")) << settings;
    EXPECT_EQ(Globals::scoreBest, 4) << settings;
    EXPECT_EQ(Globals::scoreTotal, 4) << settings;
    EXPECT_EQ(without.engine().prefs()->GetInt("BestScore"), 4) << settings;
  }
  // And with the file back, all is as before.
  gametest::Round& back = launches.Next();
  EXPECT_TRUE(Logged(back.engine(), "Init: Cool"));
  EXPECT_EQ(Globals::scoreTotal, 4);
  fs::remove_all(data);
}

}  // namespace
