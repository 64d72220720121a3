// Which folders the game reads its data and assets from: environment, installed tree, build tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/ContentPaths.h"

namespace {

namespace fs = std::filesystem;

// Checks how Resolve picks the data folder and the asset folder, using a throwaway tree with a bin
// folder and, where a test asks for it, share/hoplark beside it. Resolve is given two override
// values, the program's folder and two build folders. A non-empty override wins, then an installed
// folder that holds its file, then the build folder. Tests call Install to put a file in place
// before they resolve, and compare the result with Shared as plain strings.
class ContentPathsResolve : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time apart.
    root_ = fs::temp_directory_path() / ("hoplark-contentpaths-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "bin");
  }
  void TearDown() override { fs::remove_all(root_); }
  // Writes a file as well as the folder, because a folder without its file does not count as
  // installed.
  void Install(const std::string& folder, const std::string& file) const {
    fs::create_directories(root_ / "share/hoplark" / folder);
    std::ofstream(root_ / "share/hoplark" / folder / file) << "{}";
  }
  std::string Bin() const { return (root_ / "bin").string(); }
  // Keeps the "/../" step unresolved, since the expected text must match what Resolve returns
  // character for character.
  std::string Shared(const std::string& folder) const { return Bin() + "/../share/hoplark/" + folder; }

  fs::path root_;
};

TEST_F(ContentPathsResolve, AnInstalledGameReadsItsOwnShareFolder) {
  Install("data", "settings.json");
  Install("assets", "manifest.json");
  // The two nulls stand for environment variables that are not set.
  const auto paths = content::ContentPaths::Resolve(nullptr, nullptr, Bin(), "/build/data", "/build/assets");
  EXPECT_EQ(paths.dataDir, Shared("data"));
  EXPECT_EQ(paths.assetDir, Shared("assets"));
  EXPECT_EQ(paths.Data("settings.json"), Shared("data") + "/settings.json");
}

TEST_F(ContentPathsResolve, WithoutAnInstalledTreeTheBuildsFoldersServe) {
  // Data and assets are decided independently, so a tree with only one of them gives one installed
  // and one build folder.
  const struct {
    const char* name;
    bool data, assets;
    const char* expectedData;  // "installed" or the build folder
    const char* expectedAssets;
  } cases[] = {
      {"nothing installed", false, false, "/build/data", "/build/assets"},
      {"only data installed", true, false, "installed", "/build/assets"},
      {"only assets installed", false, true, "/build/data", "installed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case installed, which would otherwise still be found in this one.
    fs::remove_all(root_ / "share");
    if (c.data) Install("data", "settings.json");
    if (c.assets) Install("assets", "manifest.json");
    const auto paths = content::ContentPaths::Resolve(nullptr, nullptr, Bin(), "/build/data", "/build/assets");
    EXPECT_EQ(paths.dataDir, std::string(c.expectedData) == "installed" ? Shared("data") : c.expectedData);
    EXPECT_EQ(paths.assetDir, std::string(c.expectedAssets) == "installed" ? Shared("assets") : c.expectedAssets);
  }
  // An empty folder where the data should be is no installed game.
  fs::remove_all(root_ / "share");
  fs::create_directories(root_ / "share/hoplark/data");
  EXPECT_EQ(content::ContentPaths::Resolve(nullptr, nullptr, Bin(), "/b/d", "/b/a").dataDir, "/b/d");
  // Without a known program folder there is nowhere to look for an installed tree, so the build
  // folder is used.
  EXPECT_EQ(content::ContentPaths::Resolve(nullptr, nullptr, "", "/b/d", "/b/a").dataDir, "/b/d");
}

// A packaged build knows no build tree: it reads, and names in its errors, the installed folders.
TEST_F(ContentPathsResolve, ABuildWithoutBuildTreeFoldersReadsTheInstalledOnes) {
  // Nothing is installed yet and the build folders are empty strings, so the installed paths come
  // back although they do not exist.
  const auto missing = content::ContentPaths::Resolve(nullptr, nullptr, Bin(), "", "");
  EXPECT_EQ(missing.dataDir, Shared("data"));
  EXPECT_EQ(missing.assetDir, Shared("assets"));
  Install("data", "settings.json");
  EXPECT_EQ(content::ContentPaths::Resolve(nullptr, nullptr, Bin(), "", "").dataDir, Shared("data"));
  // One override can be given alone, and it wins over the data folder installed just above.
  EXPECT_EQ(content::ContentPaths::Resolve("/mine/data", nullptr, Bin(), "", "").dataDir, "/mine/data");
}

TEST_F(ContentPathsResolve, TheEnvironmentOverridesEverythingUnlessEmpty) {
  Install("data", "settings.json");
  Install("assets", "manifest.json");
  auto paths = content::ContentPaths::Resolve("/mine/data", "/mine/assets", Bin(), "/build/data", "/build/assets");
  EXPECT_EQ(paths.dataDir, "/mine/data");
  EXPECT_EQ(paths.assetDir, "/mine/assets");
  // An empty override counts as not set, so the search goes on to the installed folders and does
  // not yield an empty path.
  paths = content::ContentPaths::Resolve("", "", Bin(), "/build/data", "/build/assets");
  EXPECT_EQ(paths.dataDir, Shared("data"));
  EXPECT_EQ(paths.assetDir, Shared("assets"));
}

}  // namespace
