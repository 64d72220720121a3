#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/store/PreferencesStore.h"

namespace {

// Sets or clears an environment variable for one scope and puts the old value back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct PathCase {
  const char* xdgDataHome;  // null: unset; else below the test's temporary root unless relative or empty
  const char* home;         // below the test's temporary root
  const char* expected;     // below the test's temporary root
};

// The folder is made on the way (the user data folder comes from SDL, which creates it), so the
// cases live under a temporary root instead of the machine's real /home.
TEST(PreferencesStorePath, FollowsTheXdgDataFolderElseHome) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("hoplark-defaultpath-" + std::to_string(::getpid()));
  const PathCase cases[] = {
      {"/data/me", "/home/me", "/data/me/hoplark/prefs.sqlite"},
      {"/data/me/", "/home/me", "/data/me/hoplark/prefs.sqlite"},
      {nullptr, "/home/me", "/home/me/.local/share/hoplark/prefs.sqlite"},
      {"", "/home/me", "/home/me/.local/share/hoplark/prefs.sqlite"},
      {"relative/dir", "/home/me/", "/home/me/.local/share/hoplark/prefs.sqlite"},  // relative: ignored
  };
  const auto under = [&](const char* path) { return root.string() + path; };
  for (const PathCase& test : cases) {
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (test.xdgDataHome ? test.xdgDataHome : "(unset)"));
    const bool absolute = test.xdgDataHome && test.xdgDataHome[0] == '/';
    const std::string xdgValue = absolute ? under(test.xdgDataHome) : (test.xdgDataHome ? test.xdgDataHome : "");
    ScopedVariable xdg("XDG_DATA_HOME", test.xdgDataHome ? xdgValue.c_str() : nullptr);
    ScopedVariable home("HOME", under(test.home).c_str());
    EXPECT_EQ(eng::PreferencesStore::DefaultPath(), under(test.expected));
  }
  EXPECT_FALSE(std::filesystem::exists("relative/dir"));
  std::filesystem::remove_all(root);
}

TEST(PreferencesStorePath, WithoutHomeFallsBackToTheAccountsHomeFolder) {
  ScopedVariable xdg("XDG_DATA_HOME", nullptr);
  ScopedVariable home("HOME", nullptr);
  const std::string path = eng::PreferencesStore::DefaultPath();
  EXPECT_TRUE(path.starts_with("/")) << path;
  EXPECT_TRUE(path.ends_with("/.local/share/hoplark/prefs.sqlite")) << path;
}

}  // namespace
