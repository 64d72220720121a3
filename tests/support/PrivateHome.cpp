// Linked into every test program: each test runs with a fresh home folder of its own, so the
// game's data folder (progress, scores, window place) and the libraries' caches and settings land
// there and never in the player's. Set here rather than as ctest properties so that it holds
// however the tests are started, and passed on to every game a test starts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

class PrivateHome : public testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const testing::UnitTest&) override {
    std::string pattern = (fs::temp_directory_path() / "hoplark-test-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("cannot make a private home for the tests");
      std::abort();
    }
    root_ = pattern;
    // Windows and sound stay off the desktop unless the caller asks for a driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Use(root_ / "program");  // for suite set-ups and whatever runs between tests
  }
  void OnTestStart(const testing::TestInfo&) override {
    test_ = root_ / ("test-" + std::to_string(++count_));
    Use(test_);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    Use(root_ / "program");
    std::error_code ignored;
    fs::remove_all(test_, ignored);
  }
  void OnTestProgramEnd(const testing::UnitTest&) override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

 private:
  static void Use(const fs::path& home) {
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
  }

  fs::path root_;
  fs::path test_;
  int count_ = 0;
};

// Registered before main: gtest owns the listener from here on.
const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new PrivateHome);
  return true;
}();

}  // namespace
