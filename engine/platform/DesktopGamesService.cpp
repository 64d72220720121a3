#include "engine/platform/DesktopGamesService.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/MemoryScoresTable.h"
#include "engine/scene/Log.h"
#include "engine/store/StoreFiles.h"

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
// The replay of each player's best, so that it can be watched; a table of its own, so that a file
// from before it stays a scores file of this game.
constexpr const char* kCreateReplays =
    "CREATE TABLE IF NOT EXISTS leaderboard_replays ("
    " leaderboard TEXT NOT NULL, player TEXT NOT NULL, replay BLOB NOT NULL,"
    " PRIMARY KEY (leaderboard, player)) WITHOUT ROWID";
constexpr const char* kKeepReplay =
    "INSERT OR REPLACE INTO leaderboard_replays (leaderboard, player, replay) VALUES (?1, ?2, ?3)";
constexpr const char* kReplay = "SELECT replay FROM leaderboard_replays WHERE leaderboard = ?1 AND player = ?2";
// A listed best whose replay is kept here: "local:" + leaderboard + ":" + player (a leaderboard
// id holds no ':').
constexpr const char* kLocalRun = "local:";
constexpr const char* kTop =
    "SELECT player, score, date FROM leaderboard_scores WHERE leaderboard = ?1"
    " ORDER BY score DESC, date ASC, player ASC LIMIT ?2";

bool IsDamage(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

// Seconds since 1970 that a clock time point can hold (about 1677 to 2262); an edited file may
// hold any number.
std::chrono::system_clock::time_point DateFromSeconds(int64_t seconds) {
  using std::chrono::duration_cast;
  constexpr int64_t kMax = duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max()).count();
  constexpr int64_t kMin = duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::min()).count();
  return std::chrono::system_clock::time_point(std::chrono::seconds(std::clamp(seconds, kMin, kMax)));
}

}  // namespace

DesktopGamesService::DesktopGamesService(std::string path, std::string player, Log& log)
    : path_(std::move(path)), player_(std::move(player)), log_(log) {}

DesktopGamesService::DesktopGamesService(PlainMemory, std::string player, Log& log)
    : path_(":memory:"), player_(std::move(player)), log_(log), plain_(std::make_unique<MemoryScoresTable>()) {}

DesktopGamesService::~DesktopGamesService() { Close(); }

std::string DesktopGamesService::LocalUserName() {
  if (const char* user = std::getenv("USER"); user && *user) return user;
  // The account's name does not change while we run, and looking it up reads the system's user
  // files each time (twice for every session a score verifier builds).
  static const std::string account = [] {
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_name && *entry->pw_name ? std::string(entry->pw_name) : std::string();
  }();
  if (!account.empty()) return account;
  return "Player";
}

std::string DesktopGamesService::PathBeside(const std::string& prefsPath) {
  if (prefsPath.empty()) return ":memory:";
  std::filesystem::path p(prefsPath);
  const std::string extension = p.has_extension() ? p.extension().string() : ".sqlite";
  p.replace_extension();
  return p.string() + ".scores" + extension;
}

// close_v2 lets the connection go once the statements are finalised.
void DesktopGamesService::Close() {
  upsert_.Finalize();
  top_.Finalize();
  keepReplay_.Finalize();
  replay_.Finalize();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

DesktopGamesService::OpenResult DesktopGamesService::TryOpen(std::string& reason) {
  if (path_ != ":memory:") {
    if (IsFolder(path_)) {
      reason = "it is a folder";
      return OpenResult::Failed;
    }
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  }
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code) {
    reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    Close();
    return IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db_, 200);
  // Touched at launch and at each new best: no lookaside slots (120 KB a connection).
  sqlite3_db_config(db_, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 0, 0);
  // Checked before anything is written, so that a file set aside keeps the bytes it had.
  // A cut or scribbled file often still opens; one walk over its pages finds that.
  SqliteStatement check;
  if ((rc = check.Prepare(db_, "PRAGMA integrity_check(1)")) != SQLITE_OK) return fail(rc);
  if ((rc = check.Step()) != SQLITE_ROW) return fail(rc);
  if (const std::string verdict = check.ColumnText(0); verdict != "ok") {
    reason = "it failed the integrity check: " + verdict;
    Close();
    return OpenResult::Damaged;
  }
  check.Finalize();
  // A table of our name in another shape: not a scores file of this game.
  if ((rc = check.Prepare(db_, "SELECT 1 FROM sqlite_master WHERE name = 'leaderboard_scores'")) != SQLITE_OK)
    return fail(rc);
  const bool hasTable = check.Step() == SQLITE_ROW;
  check.Finalize();
  if (hasTable && ((rc = upsert_.Prepare(db_, kUpsert)) != SQLITE_OK || (rc = top_.Prepare(db_, kTop)) != SQLITE_OK)) {
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return fail(rc);
    reason = std::string("it has no usable score table (") + sqlite3_errmsg(db_) + ")";
    Close();
    return OpenResult::Damaged;
  }
  // Same durability as the preferences: a reported best survives a crash right after the report.
  if ((rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) !=
      SQLITE_OK)
    return fail(rc);
  if ((rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_exec(db_, kCreateReplays, nullptr, nullptr, nullptr)) != SQLITE_OK)
    return fail(rc);
  if ((rc = upsert_.Prepare(db_, kUpsert)) != SQLITE_OK || (rc = top_.Prepare(db_, kTop)) != SQLITE_OK ||
      (rc = keepReplay_.Prepare(db_, kKeepReplay)) != SQLITE_OK || (rc = replay_.Prepare(db_, kReplay)) != SQLITE_OK)
    return fail(rc);
  return OpenResult::Ok;
}

bool DesktopGamesService::Open() {
  std::string reason;
  const OpenResult result = TryOpen(reason);
  if (result == OpenResult::Ok) return true;
  if (result == OpenResult::Failed || path_ == ":memory:") {
    // Busy, no descriptors left, a folder: nothing says the scores are gone, so they stay.
    log_.Warning("Leaderboard scores: cannot open '" + path_ + "' (" + reason + "); scores stay unrecorded");
    return false;
  }
  return Rebuild(reason);
}

bool DesktopGamesService::Rebuild(const std::string& reason) {
  Close();
  const AsideResult aside = MoveAside(path_);
  std::string again;
  if (aside.asideName.empty() || !aside.error.empty() || TryOpen(again) != OpenResult::Ok) {
    const std::string why = !aside.error.empty() ? aside.error : again;
    log_.Warning("Leaderboard scores: '" + path_ + "' is damaged (" + reason + ") and could not be replaced (" + why +
                 "); scores stay unrecorded");
    return false;
  }
  scoresLost_ = true;
  log_.Warning("Leaderboard scores: '" + path_ + "' was damaged (" + reason + "); moved it to " + aside.asideName +
               " and started a fresh scores file");
  return true;
}

void DesktopGamesService::Activate() {
  if (activated_) return;
  activated_ = true;
  usable_ = plain_ || Open();
}

void DesktopGamesService::Authenticate(SuccessAnswer answer) {
  signedIn_ = usable_ && !player_.empty();
  if (answer) answer(signedIn_);
}

int DesktopGamesService::StoreReport(int64_t score, const std::string& leaderboardId) {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (plain_) {
    if (!plain_->Upsert(leaderboardId, player_, score, now) || !replayOf) return SQLITE_DONE;
    if (std::string replay = replayOf(score); !replay.empty())
      plain_->KeepReplay(leaderboardId, player_, std::move(replay));
    return SQLITE_DONE;
  }
  const StatementRun run(upsert_);
  upsert_.BindText(1, leaderboardId);
  upsert_.BindText(2, player_);
  upsert_.BindInt(3, score);
  upsert_.BindInt(4, now);
  const int rc = upsert_.Step();
  // A new best keeps the run that made it (a lower score changes no row).
  if (rc != SQLITE_DONE || sqlite3_changes(db_) == 0 || !replayOf) return rc;
  const std::string replay = replayOf(score);
  if (replay.empty()) return rc;
  const StatementRun keep(keepReplay_);
  keepReplay_.BindText(1, leaderboardId);
  keepReplay_.BindText(2, player_);
  keepReplay_.BindBlob(3, replay);
  // The score is on the board whatever becomes of its replay.
  if (const int kept = keepReplay_.Step(); kept != SQLITE_DONE)
    log_.Warning(std::string("Leaderboard scores: the best round's replay was not kept (") + sqlite3_errstr(kept) +
                 ")");
  return rc;
}

void DesktopGamesService::ReportScore(int64_t score, const std::string& leaderboardId, SuccessAnswer answer) {
  bool ok = false;
  if (signedIn_ && (db_ || plain_)) {
    int rc = StoreReport(score, leaderboardId);
    // Damage found now: the file goes aside like at start, and the report goes into the new one.
    if (IsDamage(rc) && Rebuild(sqlite3_errmsg(db_))) rc = StoreReport(score, leaderboardId);
    ok = rc == SQLITE_DONE;
    if (!ok) log_.Warning(std::string("Leaderboard scores: report not stored (") + sqlite3_errstr(rc) + ")");
  }
  if (answer) answer(ok);
}

int DesktopGamesService::ReadTop(const std::string& leaderboardId, std::vector<LeaderboardScore>& scores) {
  scores.clear();
  if (plain_) {
    for (const MemoryScoresTable::Row& row : plain_->Top(leaderboardId, kMaxLoaded)) {
      LeaderboardScore s;
      s.playerId = row.player;
      s.value = row.score;
      s.formattedValue = std::to_string(s.value);
      s.date = DateFromSeconds(row.date);
      s.isLocalPlayer = s.playerId == player_;
      if (!plain_->Replay(leaderboardId, s.playerId).empty()) s.run = kLocalRun + leaderboardId + ":" + s.playerId;
      scores.push_back(std::move(s));
    }
    return SQLITE_DONE;
  }
  const StatementRun run(top_);
  top_.BindText(1, leaderboardId);
  top_.BindInt(2, kMaxLoaded);
  int rc = SQLITE_ROW;
  while ((rc = top_.Step()) == SQLITE_ROW) {
    LeaderboardScore s;
    s.playerId = top_.ColumnText(0);
    s.value = top_.ColumnInt(1);
    s.formattedValue = std::to_string(s.value);
    s.date = DateFromSeconds(top_.ColumnInt(2));
    s.isLocalPlayer = s.playerId == player_;
    scores.push_back(std::move(s));
  }
  if (rc != SQLITE_DONE) return rc;
  for (LeaderboardScore& s : scores)
    if (!ReadReplay(leaderboardId, s.playerId).empty()) s.run = kLocalRun + leaderboardId + ":" + s.playerId;
  return rc;
}

std::string DesktopGamesService::ReadReplay(const std::string& leaderboardId, const std::string& player) {
  if (plain_) return plain_->Replay(leaderboardId, player);
  if (!db_) return {};
  const StatementRun run(replay_);
  replay_.BindText(1, leaderboardId);
  replay_.BindText(2, player);
  return replay_.Step() == SQLITE_ROW ? replay_.ColumnText(0) : std::string();
}

void DesktopGamesService::LoadReplay(const std::string& run, std::function<void(std::string bytes)> answer) {
  std::string bytes;
  if (run.starts_with(kLocalRun)) {
    const std::string rest = run.substr(std::string(kLocalRun).size());
    if (const size_t colon = rest.find(':'); colon != std::string::npos)
      bytes = ReadReplay(rest.substr(0, colon), rest.substr(colon + 1));
  }
  if (answer) answer(std::move(bytes));
}

bool DesktopGamesService::IsLocalRun(const std::string& run) { return run.starts_with(kLocalRun); }

void DesktopGamesService::LoadScores(const std::string& leaderboardId, ScoresAnswer answer) {
  std::vector<LeaderboardScore> scores;
  if (signedIn_ && (db_ || plain_)) {
    const int rc = ReadTop(leaderboardId, scores);
    if (IsDamage(rc)) {
      scores.clear();
      if (Rebuild(sqlite3_errmsg(db_))) ReadTop(leaderboardId, scores);
    }
  }
  if (answer) answer(std::move(scores));
}

void DesktopGamesService::ShowLeaderboardUI() {
  if (showScreen) showScreen();
}

}  // namespace eng
