// The game installed into a fresh prefix finds its own data, textures, sounds and font next to
// its executable, and draws the same picture as the build it came from.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"
#include "engine/scene/Log.h"

namespace {

namespace fs = std::filesystem;

// Installs the build into a private temporary folder before a test and deletes it afterwards.
// Under root_, prefix/ holds the installed copy and run/ the output of the game runs. A test calls
// Run with a tag first; Picture and Dump then read the files that this run left under the same
// tag.
class InstalledGame : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("hoplark-install-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, so old files cannot pass for
    // installed ones.
    fs::remove_all(root_);
    fs::create_directories(root_ / "run");
    // The installer's output goes to a file so that the failure message below can show it.
    const std::string install = Quote(HOPLARK_CMAKE_COMMAND) + " --install " + Quote(HOPLARK_BUILD_DIR) + " --prefix " +
                                Quote((root_ / "prefix").string()) + " > " + Quote((root_ / "install.log").string()) +
                                " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << Read(root_ / "install.log");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Within single quotes the shell takes spaces and dollar signs literally. The text must not
  // contain a single quote itself, since that would end the quoting.
  static std::string Quote(const std::string& s) { return "'" + s + "'"; }
  // A missing file reads as an empty string, so callers see it as absent text rather than as an
  // error.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs a game binary headless from an unrelated working folder, with no content overrides.
  // Returns the exit status; the picture and dump land in run/<tag>.png and run/<tag>.json.
  int Run(const std::string& binary, const std::string& tag) {
    const fs::path run = root_ / "run";
    // The output names are relative and therefore land in run/. Seed, frame count and size are the
    // same for every run, which is what makes the pictures of two binaries comparable.
    const std::string cmd = "cd " + Quote(run.string()) +
                            " && env -u HOPLARK_DATA_DIR -u HOPLARK_ASSET_DIR SDL_VIDEODRIVER=offscreen "
                            "SDL_AUDIODRIVER=dummy " +
                            Quote(binary) + " --headless --quiet --seed 3 --frames 40 --size 270x480 --prefs " + tag +
                            ".sqlite" + " --screenshot " + tag + ".png --dump " + tag + ".json > " + tag + ".out 2>&1";
    const int raw = std::system(cmd.c_str());
    // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512
    // and is unpacked to 2 here. A shell that did not exit normally gives -1, which no check for 0
    // accepts.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::shared_ptr<eng::Texture> Picture(const std::string& tag) {
    log_.SetEcho(false);
    // Messages gather in log_ across calls, so one look at it after several pictures covers them
    // all.
    auto t = eng::Texture::LoadPng((root_ / "run" / (tag + ".png")).string(), log_);
    (void)t->width();  // reads the file
    return t;
  }
  nlohmann::json Dump(const std::string& tag) const {
    // The last argument turns exceptions off: unreadable text gives a discarded value, which is
    // not an object, and Warnings returns an empty list for it.
    return nlohmann::json::parse(Read(root_ / "run" / (tag + ".json")), nullptr, false);
  }
  static std::vector<std::string> Warnings(const nlohmann::json& dump) {
    std::vector<std::string> out;
    if (dump.is_object() && dump.contains("log"))
      for (const auto& line : dump["log"])
        if (line.value("level", "") != "info") out.push_back(line.value("text", ""));
    return out;
  }
  // Share of pixels whose colour differs by more than a rounding step.
  static double Differing(const eng::Texture& a, const eng::Texture& b) {
    const auto& pa = a.pixels();
    const auto& pb = b.pixels();
    // Pictures of different size, or empty ones, count as wholly different; this also keeps the
    // index into pb in range.
    if (pa.size() != pb.size() || pa.empty()) return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < pa.size(); i += 4)
      for (size_t c = 0; c < 3; ++c)
        if (std::abs(static_cast<int>(pa[i + c]) - static_cast<int>(pb[i + c])) > 2) {
          ++differing;
          // Stops at the first channel that is off, so a pixel counts once. A red of 100 against
          // 102 is still equal, against 103 it differs.
          break;
        }
    return static_cast<double>(differing) / static_cast<double>(pa.size() / 4);
  }

  fs::path root_;
  eng::Log log_;
};

TEST_F(InstalledGame, PutsEveryFileWhereTheDesktopAndTheGameLookForIt) {
  const fs::path prefix = root_ / "prefix";
  for (const char* file :
       {"bin/hoplark", "share/hoplark/data/settings.json", "share/hoplark/data/themes.json",
        "share/hoplark/assets/manifest.json", "share/hoplark/assets/DejaVuSans.ttf",
        "share/hoplark/assets/app_icon_64.png", "share/icons/hicolor/16x16/apps/hoplark.png",
        "share/icons/hicolor/256x256/apps/hoplark.png", "share/icons/hicolor/512x512/apps/hoplark.png",
        "share/applications/com.hoplark.hoplark.desktop", "share/metainfo/com.hoplark.hoplark.metainfo.xml",
        "share/man/man6/hoplark.6.gz", "share/doc/hoplark/copyright", "share/doc/hoplark/changelog.gz"})
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  EXPECT_NE(Read(prefix / "share/doc/hoplark/copyright").find("Bitstream"), std::string::npos)
      << "the font's licence ships with the font";
  // The closing quote is part of the search, so a build of version 1.2 is not satisfied by an
  // entry for 1.2.1.
  EXPECT_NE(Read(prefix / "share/metainfo/com.hoplark.hoplark.metainfo.xml")
                .find(std::string("version=\"") + HOPLARK_VERSION + "\""),
            std::string::npos);
}

TEST_F(InstalledGame, RunsFromItsPrefixWithTextAndTexturesLikeTheBuild) {
  const std::string installed = (root_ / "prefix/bin/hoplark").string();
  ASSERT_EQ(Run(installed, "installed"), 0) << Read(root_ / "run/installed.out");
  ASSERT_EQ(Run(HOPLARK_BINARY, "build"), 0) << Read(root_ / "run/build.out");
  // The message is built only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(Warnings(Dump("installed")).empty()) << Warnings(Dump("installed")).front();
  const auto fromInstall = Picture("installed");
  const auto fromBuild = Picture("build");
  ASSERT_TRUE(log_.Lines().empty()) << log_.Lines().front().text;
  ASSERT_EQ(fromInstall->width(), 270);
  // Of 129600 pixels at most 129 may differ.
  EXPECT_LT(Differing(*fromInstall, *fromBuild), 0.001);

  // The installed copy really is what it reads: without its font the menu loses its text.
  fs::remove(root_ / "prefix/share/hoplark/assets/DejaVuSans.ttf");
  // A missing font must not stop the game: it still exits with 0 and reports the loss as a
  // warning.
  ASSERT_EQ(Run(installed, "nofont"), 0) << Read(root_ / "run/nofont.out");
  const auto warnings = Warnings(Dump("nofont"));
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.front().find("UI: cannot open font"), std::string::npos) << warnings.front();
  // The new run has its own tag, so it did not overwrite the first picture. At least 260 pixels
  // must have changed.
  EXPECT_GT(Differing(*fromInstall, *Picture("nofont")), 0.002) << "the labels showed text";
}

}  // namespace
