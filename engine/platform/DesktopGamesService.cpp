#include "engine/platform/DesktopGamesService.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/scene/Log.h"

namespace eng {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS leaderboard_scores ("
    " leaderboard TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, date INTEGER NOT NULL,"
    " PRIMARY KEY (leaderboard, player)) WITHOUT ROWID";
// A service keeps each player's best: a lower report is taken but changes nothing.
constexpr const char* kUpsert =
    "INSERT INTO leaderboard_scores (leaderboard, player, score, date) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (leaderboard, player) DO UPDATE SET score = excluded.score, date = excluded.date"
    " WHERE excluded.score > leaderboard_scores.score";
constexpr const char* kTop =
    "SELECT player, score, date FROM leaderboard_scores WHERE leaderboard = ?1"
    " ORDER BY score DESC, date ASC, player ASC LIMIT ?2";

}  // namespace

DesktopGamesService::DesktopGamesService(std::string path, std::string player, Log& log)
    : path_(std::move(path)), player_(std::move(player)), log_(log) {}

// close_v2 lets the connection go once the statements (members, finalised after this body) are done.
DesktopGamesService::~DesktopGamesService() {
  if (db_) sqlite3_close_v2(db_);
}

std::string DesktopGamesService::LocalUserName() {
  if (const char* user = std::getenv("USER"); user && *user) return user;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
  return "Player";
}

std::string DesktopGamesService::PathBeside(const std::string& prefsPath) {
  if (prefsPath.empty()) return ":memory:";
  std::filesystem::path p(prefsPath);
  const std::string extension = p.has_extension() ? p.extension().string() : ".sqlite";
  p.replace_extension();
  return p.string() + ".scores" + extension;
}

void DesktopGamesService::Fail(const std::string& what) {
  const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
  log_.Warning("Leaderboard scores: " + what + " '" + path_ + "' (" + reason + "); scores stay unrecorded");
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool DesktopGamesService::Open() {
  if (path_ != ":memory:") {
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  }
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Fail("cannot open");
    return false;
  }
  sqlite3_busy_timeout(db_, 200);
  // Same durability as the preferences: a reported best survives a crash right after the report.
  if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("cannot use");
    return false;
  }
  if (upsert_.Prepare(db_, kUpsert) != SQLITE_OK || top_.Prepare(db_, kTop) != SQLITE_OK) {
    Fail("has no usable score table in");
    return false;
  }
  return true;
}

void DesktopGamesService::Activate() {
  if (activated_) return;
  activated_ = true;
  usable_ = Open();
}

void DesktopGamesService::Authenticate(SuccessAnswer answer) {
  signedIn_ = usable_ && !player_.empty();
  if (answer) answer(signedIn_);
}

void DesktopGamesService::ReportScore(int64_t score, const std::string& leaderboardId, SuccessAnswer answer) {
  bool ok = false;
  if (signedIn_ && db_) {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const StatementRun run(upsert_);
    upsert_.BindText(1, leaderboardId);
    upsert_.BindText(2, player_);
    upsert_.BindInt(3, score);
    upsert_.BindInt(4, now);
    ok = upsert_.Step() == SQLITE_DONE;
    if (!ok) log_.Warning(std::string("Leaderboard scores: report not stored (") + sqlite3_errmsg(db_) + ")");
  }
  if (answer) answer(ok);
}

void DesktopGamesService::LoadScores(const std::string& leaderboardId, ScoresAnswer answer) {
  std::vector<LeaderboardScore> scores;
  if (signedIn_ && db_) {
    const StatementRun run(top_);
    top_.BindText(1, leaderboardId);
    top_.BindInt(2, kMaxLoaded);
    while (top_.Step() == SQLITE_ROW) {
      LeaderboardScore s;
      s.playerId = top_.ColumnText(0);
      s.value = top_.ColumnInt(1);
      s.formattedValue = std::to_string(s.value);
      s.date = std::chrono::system_clock::time_point(std::chrono::seconds(top_.ColumnInt(2)));
      s.isLocalPlayer = s.playerId == player_;
      scores.push_back(std::move(s));
    }
  }
  if (answer) answer(std::move(scores));
}

void DesktopGamesService::ShowLeaderboardUI() {
  if (showScreen) showScreen();
}

}  // namespace eng
