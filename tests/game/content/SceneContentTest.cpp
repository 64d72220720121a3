// Scenes built one after another in one process (a verifier builds one per replay) reuse the
// parsed content files only while the files read the same and the parse was clean.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/GameSession.h"
#include "content/ContentPaths.h"
#include "game/core/Data.h"
#include "game/core/Globals.h"

namespace {

namespace fs = std::filesystem;

// Holds what one scene build showed, copied out so that it can be compared after the session is
// gone.
struct Built {
  size_t palettes = 0;
  bool warned = false;
};

// The session is local and ends on return, so every call builds a new scene in the same process.
// Only log lines that name palettes.json count as a warning.
Built BuildScene() {
  app::SessionOptions so;
  so.showsNothing = true;
  app::GameSession session(so);
  Built out;
  out.palettes = game::Globals::data ? game::Globals::data->colorScheme.size() : 0;
  for (const eng::LogLine& line : session.engine().log().Lines())
    if (line.text.find("palettes.json") != std::string::npos) out.warned = true;
  return out;
}

TEST(SceneContent, EachSceneSeesTheFilesAsTheyAreNowAndADamagedOneWarnsEveryTime) {
  const fs::path data = fs::temp_directory_path() / ("hoplark-scene-content-" + std::to_string(::getpid()));
  // Leftovers go first, because `copy_file` fails when its target already exists.
  fs::remove_all(data);
  fs::create_directories(data);
  // The default folder is looked up before the environment variable is set, so the copies come
  // from the usual location.
  const std::string shipped = content::ContentPaths::Default().dataDir;
  for (const char* file : {"palettes.json", "settings.json", "themes.json", "texts.json"})
    fs::copy_file(shipped + "/" + file, data / file);
  nlohmann::json palettes = nlohmann::json::parse(std::ifstream(data / "palettes.json"));
  const size_t all = palettes["palettes"].size();
  ASSERT_GE(all, 3u);

  ::setenv("HOPLARK_DATA_DIR", data.c_str(), 1);
  const Built first = BuildScene();
  const Built again = BuildScene();
  palettes["palettes"].erase(palettes["palettes"].begin());
  // The temporary stream closes at the end of the statement, so the new text is on disk before the
  // next build reads it.
  std::ofstream(data / "palettes.json") << palettes.dump();
  const Built fewer = BuildScene();
  std::ofstream(data / "palettes.json") << "{ not json";
  const Built damaged = BuildScene();
  // The file hasn't changed since the previous build, yet the warning must come again: a failed
  // parse is not to be kept and reused quietly.
  const Built stillDamaged = BuildScene();
  ::unsetenv("HOPLARK_DATA_DIR");
  // Cleaning up before the expectations means that a failed one leaves no folder or variable
  // behind.
  fs::remove_all(data);

  EXPECT_EQ(first.palettes, all);
  EXPECT_EQ(again.palettes, all);
  EXPECT_FALSE(first.warned || again.warned);
  EXPECT_EQ(fewer.palettes, all - 1);
  EXPECT_TRUE(damaged.warned);
  EXPECT_TRUE(stillDamaged.warned);
}

}  // namespace
