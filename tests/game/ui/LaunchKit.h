#pragma once
// Launches of the real game over one preferences file, so that tests can follow a player's
// first, second and later launches, and edit the store between them as a damaged device might.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"
#include "tests/game/gameplay/RoundFixture.h"

namespace gametest {

class Launches {
 public:
  Launches() {
    dir_ = std::filesystem::temp_directory_path() /
           ("hoplark-launch-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Launches() {
    round_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  Launches(const Launches&) = delete;
  Launches& operator=(const Launches&) = delete;

  std::string prefsPath() const { return (dir_ / "prefs.sqlite").string(); }

  // Ends the running launch (if any) and starts the next one on the same store.
  Round& Next(const std::string& language = "en") {
    round_.reset();
    app::SessionOptions options = Options(1080, 1920, prefsPath());
    options.language = language;
    round_ = std::make_unique<Round>(options);
    return *round_;
  }
  Round& current() { return *round_; }

  // Changes the store while the game is not running.
  template <class Edit>
  void EditStore(Edit edit) {
    round_.reset();
    eng::Log log;
    log.SetEcho(false);
    auto store = eng::PreferencesStore::Open(prefsPath(), log);
    edit(*store);
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
  std::unique_ptr<Round> round_;
};

}  // namespace gametest
