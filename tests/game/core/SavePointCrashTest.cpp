// A process killed in the middle of a save point must leave a store whose digest still matches.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/scene/Engine.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/Progress.h"
#include "game/core/Sys.h"

namespace {

using game::Globals;
using game::Progress;

// Child: save points as fast as it can, round ends and theme purchases in turn, until killed.
[[noreturn]] void RunSavePoints(const std::string& path, int readyFd) {
  eng::Engine engine;
  engine.log().SetEcho(false);
  engine.SetPrefs(eng::PreferencesStore::Open(path, engine.log()));
  Globals::ResetStatics();
  Globals::sceneEngine = &engine;
  eng::PreferencesStore& prefs = *engine.prefs();
  Globals::scoreBest = prefs.GetInt("BestScore");
  Globals::scoreTotal = prefs.GetInt("ScoreTotal");
  Progress::MarkLoaded();
  bool signalled = false;
  for (int i = 0; i < 200000; ++i) {
    Globals::scoreTotal += 7;
    if (i % 3 == 2) {
      Progress::SaveThemePurchase(1 + i % 9, 0);
    } else {
      // As in play, the best moves only when a round beats it, and then it is saved.
      const bool newBest = i % 2 == 0;
      if (newBest) Globals::scoreBest += 1;
      Progress::SaveRoundEnd(newBest);
    }
    if (!signalled) {
      const char byte = 1;
      signalled = write(readyFd, &byte, 1) == 1;
    }
  }
  _exit(0);  // never reached in the test: the parent kills it long before
}

// The digest recomputed from the stored values, as the start-up check does it.
std::string StoredDigest(eng::PreferencesStore& prefs) {
  return game::Sys::MD5(game::GameSettings::current.Salt() + std::to_string(prefs.GetInt("BestScore")) +
                        std::to_string(prefs.GetInt("ScoreTotal")) + Progress::OpenedLevels(&prefs));
}

TEST(SavePointCrash, KilledMidSaveLeavesAMatchingDigest) {
  Globals::ResetStatics();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("hoplark-savekill-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "prefs.sqlite").string();
  {
    eng::Log log;
    log.SetEcho(false);
    auto prefs = eng::PreferencesStore::Open(path, log);
    Progress::WriteDefaultThemeKeys(*prefs);
  }

  int lastTotal = 0;
  // Kill at a different moment each time: after 0 to 8 ms of saving.
  for (int attempt = 0; attempt < 9; ++attempt) {
    SCOPED_TRACE(attempt);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      RunSavePoints(path, pipeFds[1]);
    }
    close(pipeFds[1]);
    char byte = 0;
    ASSERT_EQ(read(pipeFds[0], &byte, 1), 1);  // at least one save point has landed
    close(pipeFds[0]);
    usleep(static_cast<useconds_t>(attempt) * 1000u);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    eng::Log log;
    log.SetEcho(false);
    auto prefs = eng::PreferencesStore::Open(path, log);
    const std::string hash = prefs->GetText("Hash");
    EXPECT_EQ(hash.size(), 32u);
    EXPECT_EQ(hash, StoredDigest(*prefs));
    EXPECT_GT(prefs->GetInt("ScoreTotal"), lastTotal);  // each run saved something
    lastTotal = prefs->GetInt("ScoreTotal");
    EXPECT_EQ(prefs->GetInt("LevelID_0"), 1);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
