/*
 * Exercises how UserDataDir picks its folder from the environment: an absolute XDG_DATA_HOME
 * first, then .local/share under HOME, then the same path under the account's home. Tests set the
 * variables with scoped guards before the call, and the guards put the old values back when the
 * test body ends, before TearDown removes the scratch folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/UserDataDir.h"

namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, clears) one variable for the test's scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string at once, because setenv or unsetenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

class UserDataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("hoplark-userdata-" + std::to_string(::getpid()));
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(UserDataDirTest, FollowsXdgDataHomeAndCreatesTheFolder) {
  // The trailing slash checks that joining adds no second separator.
  ScopedEnv xdg("XDG_DATA_HOME", (root_ / "xdg/").string());
  const std::string dir = eng::UserDataDir("hoplark-test");
  EXPECT_EQ(dir, (root_ / "xdg" / "hoplark-test").string());
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(UserDataDirTest, WithoutXdgUsesTheHomeFolder) {
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", root_.string());
  EXPECT_EQ(eng::UserDataDir("hoplark-test"), (root_ / ".local/share/hoplark-test").string());
}

TEST_F(UserDataDirTest, ARelativeXdgDataHomeIsIgnored) {
  ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
  ScopedEnv home("HOME", root_.string());
  EXPECT_EQ(eng::UserDataDir("hoplark-test"), (root_ / ".local/share/hoplark-test").string());
  EXPECT_FALSE(fs::exists("relative/data"));
}

TEST_F(UserDataDirTest, WithoutHomeTheAccountsHomeStandsIn) {
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", std::nullopt);
  const std::string dir = eng::UserDataDir("hoplark-test");
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/') << dir;
  EXPECT_TRUE(dir.ends_with("/.local/share/hoplark-test")) << dir;
}

}  // namespace
