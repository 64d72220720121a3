#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/GamesServiceClient.h"
#include "engine/store/SqliteStatement.h"

struct sqlite3;

namespace eng {

class Log;
class MemoryScoresTable;

// The games service of a desktop: each player's best score per leaderboard in its own SQLite table
// (player name, score, date), the local user signed in by name. Answers come inside the call, so
// callers go through GamesService like with any other client. A file proven damaged (not a
// database, failing its integrity check, a score table of another shape) is moved aside with one
// warning and a fresh one is made; ScoresLost() then tells the game to report its best again. A
// file that cannot be opened for now (busy, no descriptors left, a folder) is left alone with one
// warning, and the player stays signed out: every report then fails and nothing is loaded.
class DesktopGamesService : public GamesServiceClient {
 public:
  // Scores live in the SQLite file at `path` (":memory:" for a private one), created when missing.
  // `player` is the local user's name. `log` must outlive the service.
  DesktopGamesService(std::string path, std::string player, Log& log);
  // Scores kept in plain memory without SQLite, answering as a ":memory:" file does: for runs
  // that show nothing and keep no file (a verification opens no database for a board nobody sees).
  struct PlainMemory {};
  DesktopGamesService(PlainMemory, std::string player, Log& log);
  ~DesktopGamesService() override;
  DesktopGamesService(const DesktopGamesService&) = delete;
  DesktopGamesService& operator=(const DesktopGamesService&) = delete;

  void Activate() override;
  void Authenticate(SuccessAnswer answer) override;
  void ReportScore(int64_t score, const std::string& leaderboardId, SuccessAnswer answer) override;
  void LoadScores(const std::string& leaderboardId, ScoresAnswer answer) override;
  void ShowLeaderboardUI() override;

  // Downloads nothing: gives the replay of a best kept here (a listed run that IsLocalRun).
  void LoadReplay(const std::string& run, std::function<void(std::string bytes)> answer) override;

  // The screen that shows the leaderboard; the game builds it, since a desktop has no service UI.
  std::function<void()> showScreen;
  // The replay file's bytes of the run so far claiming a score (Device::RunReplay): kept with each
  // new best, so that the board lists it as a run to watch. Without it no replay is kept.
  std::function<std::string(int64_t score)> replayOf;
  // Whether a listed run is one of this board's own (its replay kept here).
  static bool IsLocalRun(const std::string& run);

  // Entries a load returns at most.
  static constexpr int kMaxLoaded = 10;

  // The name of the user running the game ("Player" when the system does not say).
  static std::string LocalUserName();
  // The scores file that goes with a preferences file: "prefs.sqlite" -> "prefs.scores.sqlite".
  static std::string PathBeside(const std::string& prefsPath);

  bool signedIn() const { return signedIn_; }
  // The scores file was damaged and started afresh during this session.
  bool ScoresLost() const override { return scoresLost_; }

 private:
  enum class OpenResult { Ok, Damaged, Failed };
  OpenResult TryOpen(std::string& reason);
  bool Open();
  // Moves the damaged file aside and opens a fresh one; false (with one warning) when that fails.
  bool Rebuild(const std::string& reason);
  void Close();
  int StoreReport(int64_t score, const std::string& leaderboardId);
  int ReadTop(const std::string& leaderboardId, std::vector<LeaderboardScore>& scores);
  std::string ReadReplay(const std::string& leaderboardId, const std::string& player);

  std::string path_;
  std::string player_;
  Log& log_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<MemoryScoresTable> plain_;  // instead of db_, when kept in plain memory
  SqliteStatement upsert_, top_, keepReplay_, replay_;
  bool activated_ = false;
  bool usable_ = false;
  bool signedIn_ = false;
  bool scoresLost_ = false;
};

}  // namespace eng
