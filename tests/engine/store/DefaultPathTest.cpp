#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "engine/store/PreferencesStore.h"

namespace {

// Sets or clears an environment variable for one scope and puts the old value back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct PathCase {
  const char* xdgDataHome;  // null: unset
  const char* home;
  const char* expected;
};

TEST(PreferencesStorePath, FollowsTheXdgDataFolderElseHome) {
  const PathCase cases[] = {
      {"/data/me", "/home/me", "/data/me/hoplark/prefs.sqlite"},
      {"/data/me/", "/home/me", "/data/me/hoplark/prefs.sqlite"},
      {nullptr, "/home/me", "/home/me/.local/share/hoplark/prefs.sqlite"},
      {"", "/home/me", "/home/me/.local/share/hoplark/prefs.sqlite"},
      {"relative/dir", "/home/me/", "/home/me/.local/share/hoplark/prefs.sqlite"},  // relative: ignored
  };
  for (const PathCase& test : cases) {
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (test.xdgDataHome ? test.xdgDataHome : "(unset)"));
    ScopedVariable xdg("XDG_DATA_HOME", test.xdgDataHome);
    ScopedVariable home("HOME", test.home);
    EXPECT_EQ(eng::PreferencesStore::DefaultPath(), test.expected);
  }
}

TEST(PreferencesStorePath, WithoutHomeFallsBackToTheAccountsHomeFolder) {
  ScopedVariable xdg("XDG_DATA_HOME", nullptr);
  ScopedVariable home("HOME", nullptr);
  const std::string path = eng::PreferencesStore::DefaultPath();
  EXPECT_TRUE(path.starts_with("/")) << path;
  EXPECT_TRUE(path.ends_with("/.local/share/hoplark/prefs.sqlite")) << path;
}

}  // namespace
