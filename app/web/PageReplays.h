#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/GameSession.h"
#include "app/LaunchCounters.h"
#include "app/Replay.h"
#include "app/ReplayViewer.h"

namespace app {
class WindowHost;
}

namespace app::web {

// The page's replays. Watching one (the leaderboard's rows hand it over, or the page) puts the
// live session away between two frames (its progress is in the store), plays the replay in a
// ReplayViewer with its "REPLAY" mark, and builds the live session anew on the menu once it ends
// or the player leaves it (Escape, a controller's Back or B, or the browser's back). Besides, for
// tests and a player's console (the page's hoplark.exportReplay, checkReplay, recordRun,
// replayText, watchReplay, watching, leaveReplay): the replay of the page's run, a replay played
// to its end at once, and a fresh run played at once with command-line options. Those play in a
// session of their own too: the game's registry is process-wide, so only one session lives at a
// time. After a replay was watched or played, the page's run (and its export) starts anew.
class PageReplays {
 public:
  // Makes the live session into `live`, running `beforeScene` (may be empty) before its scene is built.
  using BuildLive = std::function<void(std::function<void(eng::Engine&)> beforeScene)>;
  PageReplays(WindowHost& window, std::unique_ptr<GameSession>& live, BuildLive build);
  ~PageReplays();

  // A live session just built: its "watch" comes here.
  void Adopt(eng::Engine& live);
  // The engine the page sees: the viewer's while a replay plays, else the live game's (none while
  // the live game is put away between two frames).
  eng::Engine* current();

  // Call first in each animation frame: plays a frame of the replay being watched and returns
  // true; else brings the live session back if it was put away and returns false.
  bool Frame();
  // Call after the live game's frame: a replay asked for in it starts now.
  void AfterLiveFrame();

  // What the page's calls do (see the extern "C" functions in the .cpp).
  const std::string* Export(bool whole);
  std::string Check(std::string_view bytes);
  const std::string* Record(const std::vector<std::string>& args, uint32_t uneven);
  bool Watch(std::string_view bytes);
  bool watching() const { return viewer_ != nullptr; }
  void Leave() { leave_ = viewer_ != nullptr; }
  std::string Text(std::string_view bytes);
  const std::string& bytes() const { return bytes_; }
  const std::string& error() const { return error_; }

 private:
  void PutAwayLive();
  void StartWatching();
  void EndWatching();

  WindowHost& window_;
  std::unique_ptr<GameSession>& live_;
  BuildLive build_;
  LaunchCounters counters_;      // as the live session left them
  std::optional<Replay> watch_;  // asked for, not started yet
  std::unique_ptr<ReplayViewer> viewer_;
  bool leave_ = false;  // the page's back, or the page asked
  std::string bytes_;   // the last replay handed to the page
  std::string error_;
};

}  // namespace app::web
