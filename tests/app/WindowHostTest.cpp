// The real-window host remembers the window's place in the per-user data folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/WindowHost.h"
#include "engine/platform/WindowPlacement.h"
#include "engine/scene/Engine.h"

namespace {

namespace fs = std::filesystem;

class WindowHostPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hoplark-windowhost-" + std::to_string(::getpid()));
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
    auto host = app::WindowHost::Open(w, h);
    if (!host) return std::nullopt;
    eng::Engine engine;
    engine.log().SetEcho(false);
    host->ApplyDeviceFacts(engine);
    return eng::WindowPlacement{0, 0, engine.device().screenWidth, engine.device().screenHeight};
  }

  fs::path dir_;
  std::optional<std::string> oldXdg_;
  eng::Log log_;
};

TEST_F(WindowHostPlacement, OpensAtTheLastSizeAndSavesItsPlaceOnClose) {
  const std::string file = app::WindowHost::PlacementPath();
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
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->width, 200);
  EXPECT_EQ(asked->height, 360);
  saved = eng::LoadWindowPlacement(file, log_);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 200);
  EXPECT_EQ(saved->height, 360);
}

TEST_F(WindowHostPlacement, ABrokenWindowFileOpensTheDefaultWindow) {
  const std::string file = app::WindowHost::PlacementPath();
  fs::create_directories(fs::path(file).parent_path());
  { std::ofstream(file) << "width=-4\n"; }
  const auto seen = OpenAndClose(std::nullopt, std::nullopt);
  if (!seen) GTEST_SKIP() << "no window could be opened here";
  EXPECT_EQ(seen->width, 540);
  EXPECT_EQ(seen->height, 960);
  EXPECT_TRUE(eng::LoadWindowPlacement(file, log_)) << "closing writes a good file over the broken one";
}

}  // namespace
