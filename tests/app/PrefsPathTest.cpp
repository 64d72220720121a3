// --prefs naming a folder: refused before anything starts, and the folder is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/RunFixture.h"

namespace {

namespace fs = std::filesystem;

class PrefsPath : public apptest::RunFixture {};

// The folder is named once directly and once through a symlink, which must be followed to see that
// it leads to a folder.
TEST_F(PrefsPath, AFolderIsRefusedAndLeftAsItWas) {
  fs::create_directories(Path("saves/inside"));
  Write("saves/inside/notes.txt", "mine");
  fs::create_directory_symlink(Path("saves"), Path("link"));
  for (const std::string name : {"saves", "link"}) {
    SCOPED_TRACE(name);
    // A run that got as far as its dump would leave never.json behind, so its absence shows the
    // refusal came first.
    const apptest::RunResult r = Exec("--headless --frames 2 --dump " + Path("never.json") + " --prefs " + Path(name));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--prefs names a folder, not a store file: '" + Path(name) + "'"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("never.json")));
  }
  EXPECT_EQ(Read(Path("saves/inside/notes.txt")), "mine");
  // A folder set aside under a ".damaged-" name would show up here, beside the original.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
  // Only "inside" may be there.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("saves")), fs::directory_iterator()), 1);
}

}  // namespace
