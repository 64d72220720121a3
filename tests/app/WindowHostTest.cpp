// The real-window host remembers the window's place in the per-user data folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "RunFixture.h"
#include "app/WindowHost.h"
#include "engine/platform/WindowPlacement.h"
#include "engine/scene/Engine.h"

namespace {

namespace fs = std::filesystem;

// Checks that a window's position, size and fullscreen state pass from one opening to the next
// through a file under XDG_DATA_HOME. The fixture points that variable at a folder named after the
// process, so these tests keep away from the user's own window file. A test writes a placement,
// opens a host and lets it go, then loads the file again: the host saves as it closes, so the load
// must come after its destruction. The last test does the same with the real program, started once
// with each display option.
class WindowHostPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hoplark-windowhost-" + std::to_string(::getpid()));
    // Copied into a string because setenv may invalidate the pointer getenv gave. An empty
    // optional means the variable was not set at all, which TearDown restores differently from an
    // empty value.
    if (const char* old = getenv("XDG_DATA_HOME")) oldXdg_ = old;
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    log_.SetEcho(false);
  }
  void TearDown() override {
    if (oldXdg_) setenv("XDG_DATA_HOME", oldXdg_->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir_);
  }
  // Opens the host, reports the screen size the game would see, and closes it.
  std::optional<eng::WindowPlacement> OpenAndClose(std::optional<int> w, std::optional<int> h) {
    // The host lives until this function returns, so its closing save is done by the time a caller
    // reads the file.
    auto host = app::WindowHost::Open(w, h);
    if (!host) return std::nullopt;
    eng::Engine engine;
    engine.log().SetEcho(false);
    host->ApplyDeviceFacts(engine);
    // The device facts used here hold only a size, so x and y are placeholders and callers compare
    // width and height alone.
    return eng::WindowPlacement{0, 0, engine.device().screenWidth, engine.device().screenHeight};
  }

  fs::path dir_;
  std::optional<std::string> oldXdg_;
  eng::Log log_;
};

TEST_F(WindowHostPlacement, OpensAtTheLastSizeAndSavesItsPlaceOnClose) {
  const std::string file = app::WindowHost::PlacementPath();
  // Fatal on purpose: with another path the save below would write outside the test's folder.
  ASSERT_EQ(file, (dir_ / "hoplark" / "window.cfg").string());
  ASSERT_TRUE(eng::SaveWindowPlacement(file, {40, 30, 300, 500}, log_));
  const auto seen = OpenAndClose(std::nullopt, std::nullopt);
  if (!seen) GTEST_SKIP() << "no window could be opened here";
  EXPECT_EQ(seen->width, 300);
  EXPECT_EQ(seen->height, 500);
  auto saved = eng::LoadWindowPlacement(file, log_);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 300);
  EXPECT_EQ(saved->height, 500);
  EXPECT_EQ(saved->x, 40);
  EXPECT_EQ(saved->y, 30);

  // A size asked for on the command line wins, and is what the next launch remembers.
  const auto asked = OpenAndClose(200, 360);
  // No skip here: a window has already opened in this test, so failing to open one now is an
  // error.
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->width, 200);
  EXPECT_EQ(asked->height, 360);
  saved = eng::LoadWindowPlacement(file, log_);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 200);
  EXPECT_EQ(saved->height, 360);
}

TEST_F(WindowHostPlacement, ARememberedWindowLargerThanTheDisplayIsFittedToIt) {
  const std::string file = app::WindowHost::PlacementPath();
  ASSERT_TRUE(eng::SaveWindowPlacement(file, {0, 0, 16384, 16384}, log_));
  const auto seen = OpenAndClose(std::nullopt, std::nullopt);
  if (!seen) GTEST_SKIP() << "no window could be opened here";
  EXPECT_LT(seen->width, 16384);
  EXPECT_GE(seen->width, 16);
  EXPECT_EQ(seen->width, seen->height) << "it keeps its shape";
  const auto saved = eng::LoadWindowPlacement(file, log_);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, seen->width) << "the fitted size is what the next launch remembers";
  // A size asked for is the player's own: it is not fitted.
  const auto asked = OpenAndClose(2 * seen->width, 2 * seen->height);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->width, 2 * seen->width);
}

TEST_F(WindowHostPlacement, FullscreenIsRememberedAndTheCommandLineWins) {
  const std::string file = app::WindowHost::PlacementPath();
  ASSERT_TRUE(eng::SaveWindowPlacement(file, {40, 30, 300, 500, true}, log_));
  {
    // The block ends the host's life before the file is read back below.
    auto host = app::WindowHost::Open(std::nullopt, std::nullopt);
    if (!host) GTEST_SKIP() << "no window could be opened here";
    EXPECT_TRUE(host->fullscreen());
  }
  auto saved = eng::LoadWindowPlacement(file, log_);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, (eng::WindowPlacement{40, 30, 300, 500, true})) << "the windowed place is kept too";
  // The order matters, since each host saves its state for the next. The file starts as
  // fullscreen: false overrides it, no option then finds windowed, true overrides that, and no
  // option finds fullscreen.
  const struct {
    std::optional<bool> asked;
    bool fullscreen;
  } cases[] = {{false, false}, {std::nullopt, false}, {true, true}, {std::nullopt, true}};
  for (const auto& c : cases) {
    auto host = app::WindowHost::Open(std::nullopt, std::nullopt, std::chrono::steady_clock::now(), c.asked);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->fullscreen(), c.fullscreen);
  }
  // A size asked for opens in a window unless fullscreen is asked for as well.
  EXPECT_FALSE(app::WindowHost::Open(200, 300)->fullscreen());
  // The temporary host is destroyed at the end of this statement, so its 200 wide fullscreen
  // placement is what the load below finds.
  EXPECT_TRUE(app::WindowHost::Open(200, 300, std::chrono::steady_clock::now(), true)->fullscreen());
  saved = eng::LoadWindowPlacement(file, log_);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->fullscreen);
  EXPECT_EQ(saved->width, 200) << "with the size it leaves fullscreen to";
}

TEST_F(WindowHostPlacement, ABrokenWindowFileOpensTheDefaultWindow) {
  const std::string file = app::WindowHost::PlacementPath();
  // An ofstream does not create missing folders, and no host has run yet to make this one.
  fs::create_directories(fs::path(file).parent_path());
  { std::ofstream(file) << "width=-4\n"; }
  const auto seen = OpenAndClose(std::nullopt, std::nullopt);
  if (!seen) GTEST_SKIP() << "no window could be opened here";
  EXPECT_EQ(seen->width, 540);
  EXPECT_EQ(seen->height, 960);
  EXPECT_TRUE(eng::LoadWindowPlacement(file, log_)) << "closing writes a good file over the broken one";
}

class WindowedRun : public apptest::RunFixture {};

TEST_F(WindowedRun, FullscreenAndWindowedOptionsOpenSoAndAreRemembered) {
  const std::string env = "XDG_DATA_HOME=" + dir_.string();
  const std::string file = (dir_ / "hoplark" / "window.cfg").string();
  eng::Log log;
  log.SetEcho(false);
  // Fullscreen goes first, so the second run also shows that --windowed replaces a remembered
  // fullscreen.
  for (const bool fullscreen : {true, false}) {
    const auto run = Exec(
        std::string(fullscreen ? "--fullscreen" : "--windowed") + " --quiet --frames 3 --prefs " + Path("p.sqlite"),
        env);
    // Exit status 1 counts as "no window" only in the first pass. Once a window has opened, the
    // same status in the second pass fails the test.
    if (run.status == 1 && fullscreen) GTEST_SKIP() << "no window could be opened here: " << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    const auto saved = eng::LoadWindowPlacement(file, log);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fullscreen, fullscreen);
  }
}

}  // namespace
