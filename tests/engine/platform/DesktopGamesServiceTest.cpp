// The desktop games service: best scores per player in their own SQLite table.
#include "engine/platform/DesktopGamesService.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "engine/scene/Log.h"

namespace {

using eng::DesktopGamesService;
using eng::LeaderboardScore;

// Each test gets a folder of its own, and the helpers turn the service's callbacks into plain
// return values. That works because the service answers before the call returns.
class DesktopGamesServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X's, so it needs a buffer it may change.
    std::string pattern = testing::TempDir() + "scores-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // The folder "deeper" does not exist yet, so most tests also need the service to create the
    // missing folders on the way to its file.
    path_ = folder_ + "/deeper/prefs.scores.sqlite";
    log_.SetEcho(false);
  }
  // Removing the whole folder also takes the files SQLite keeps beside a database and those set
  // aside as damaged.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A service for `player`, activated and asked to sign in; `signedIn` gets the answer.
  std::unique_ptr<DesktopGamesService> SignIn(const std::string& player, bool* signedIn = nullptr,
                                              const std::string& path = "") {
    auto service = std::make_unique<DesktopGamesService>(path.empty() ? path_ : path, player, log_);
    service->Activate();
    // The callback holds a reference to this local, so an answer that came after the return would
    // write to a dead variable. No answer at all reads as a refusal.
    bool answer = false;
    service->Authenticate([&](bool ok) { answer = ok; });
    if (signedIn) *signedIn = answer;
    return service;
  }
  // False means that the score was refused or that no answer came.
  static bool Report(DesktopGamesService& s, int64_t score, const std::string& board = "board") {
    bool taken = false;
    s.ReportScore(score, board, [&](bool ok) { taken = ok; });
    return taken;
  }
  static std::vector<LeaderboardScore> Load(DesktopGamesService& s, const std::string& board = "board") {
    std::vector<LeaderboardScore> out;
    s.LoadScores(board, [&](std::vector<LeaderboardScore> scores) { out = std::move(scores); });
    return out;
  }
  // One line for each score in the order loaded, with a star on the local player's entry, such as
  // "ann 12 *".
  static std::vector<std::string> Lines(const std::vector<LeaderboardScore>& scores) {
    std::vector<std::string> out;
    for (const auto& s : scores) out.push_back(s.playerId + " " + s.formattedValue + (s.isLocalPlayer ? " *" : ""));
    return out;
  }

  std::string folder_;
  std::string path_;
  // The services write into this very object, so a test can replace it to start with no lines and
  // then count the new ones. Services are locals of the tests and are gone before it.
  eng::Log log_;
};

TEST_F(DesktopGamesServiceTest, KeepsEachPlayersBestDurablyBestFirstWithTheOwnEntryMarked) {
  // The file keeps dates in whole seconds, so a score reported now may be dated up to a second
  // back.
  const auto before = std::chrono::system_clock::now() - std::chrono::seconds(1);
  {
    // Each block ends the service's life and closes the file. What is loaded at the end therefore
    // comes from disk, written by three services in turn.
    bool signedIn = false;
    auto ann = SignIn("ann", &signedIn);
    ASSERT_TRUE(signedIn);
    EXPECT_TRUE(Report(*ann, 12));
    EXPECT_TRUE(Report(*ann, 7)) << "a lower score is taken, as a service does, but changes nothing";
    EXPECT_TRUE(Report(*ann, 3, "other board"));
  }
  {
    auto bob = SignIn("bob");
    EXPECT_TRUE(Report(*bob, 20));
    // 2^40 does not fit in 32 bits, so a score narrowed anywhere on its way would show up in the
    // list as another number.
    EXPECT_TRUE(Report(*bob, int64_t{1} << 40));
  }
  auto ann = SignIn("ann");
  const auto scores = Load(*ann);
  EXPECT_EQ(Lines(scores), (std::vector<std::string>{"bob 1099511627776", "ann 12 *"}));
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[1].value, 12);
  EXPECT_GE(scores[1].date, before);
  EXPECT_LE(scores[1].date, std::chrono::system_clock::now());
  // Boards are separate: the 3 reported here neither mixes with the 12 nor is measured against it.
  EXPECT_EQ(Lines(Load(*ann, "other board")), std::vector<std::string>{"ann 3 *"});
  EXPECT_TRUE(Load(*ann, "no such board").empty());
}

// Twelve players score 100 to 111, so the ten loaded run from 111 down to 102. The asking player
// has 100 and is not added to the list for being the local one.
TEST_F(DesktopGamesServiceTest, LoadsTheTopTenOnly) {
  // The temporary service lives until the end of the statement, so the file is opened and closed
  // once for each player.
  for (int i = 0; i < 12; ++i) Report(*SignIn("player" + std::to_string(i)), 100 + i);
  const auto scores = Load(*SignIn("player0"));
  ASSERT_EQ(scores.size(), static_cast<size_t>(DesktopGamesService::kMaxLoaded));
  EXPECT_EQ(scores.front().formattedValue, "111");
  EXPECT_EQ(scores.back().formattedValue, "102");
}

// Both names contain quotes that would end a literal if they were pasted into a statement. The
// table must survive the first, and the second must not match the rows of other boards.
TEST_F(DesktopGamesServiceTest, NamesAndIdsAreDataNeverSql) {
  const std::string player = "x'); DROP TABLE leaderboard_scores; --";
  const std::string board = "b\" OR 1=1 --";
  auto service = SignIn(player);
  EXPECT_TRUE(Report(*service, 5, board));
  EXPECT_TRUE(Report(*SignIn("y"), 6, "board"));
  EXPECT_EQ(Lines(Load(*service, board)), std::vector<std::string>{player + " 5 *"});
  EXPECT_EQ(Lines(Load(*service, "board")), std::vector<std::string>{"y 6"});
}

// Binary mode keeps every byte as it is. A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Finds files set aside as damaged, directly in the folder and not below it. A write-ahead log
// moved along with its database is left out, so that one damaged database counts as one.
std::vector<std::string> AsideFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos &&
        !entry.path().string().ends_with("-wal"))
      names.push_back(entry.path().string());
  return names;
}

// Each new best keeps the replay of its run, so that the board lists it to be watched; a lower
// score keeps the old one; a file from before replays were kept opens as it is and lists none.
TEST_F(DesktopGamesServiceTest, EachBestKeepsItsRunsReplayToWatch) {
  {
    // The shape of a file made before replays were kept.
    sqlite3* db = nullptr;
    // SQLite creates a missing file but not a missing folder.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE leaderboard_scores (leaderboard TEXT NOT NULL, player TEXT NOT NULL,"
                           " score INTEGER NOT NULL, date INTEGER NOT NULL, PRIMARY KEY (leaderboard, player))"
                           " WITHOUT ROWID; INSERT INTO leaderboard_scores VALUES ('board', 'bob', 30, 1798128000)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  int asked = 0;
  auto ann = std::make_unique<DesktopGamesService>(path_, "ann", log_);
  // The service calls this for the bytes of a run; the counter shows when it does. It is set
  // before the first report, as a best reported without it would have no replay to keep.
  ann->replayOf = [&](int64_t score) {
    ++asked;
    // The zero byte and 0xff catch any path that treats the replay as a C string or as UTF-8 text:
    // the first would cut it short, the second is not valid there.
    return std::string("run of ") + std::to_string(score) + std::string(1, '\0') + "\xff";
  };
  ann->Activate();
  // Sign-in may be asked for without a callback.
  ann->Authenticate(nullptr);
  EXPECT_TRUE(Report(*ann, 12));
  EXPECT_TRUE(Report(*ann, 7));
  EXPECT_EQ(asked, 1) << "only a new best is kept";
  // A second best must replace the replay of the first: what is loaded below is the run of 20, not
  // that of 12.
  EXPECT_TRUE(Report(*ann, 20));
  const auto scores = Load(*ann);
  ASSERT_EQ(Lines(scores), (std::vector<std::string>{"bob 30", "ann 20 *"}));
  EXPECT_EQ(scores[0].run, "") << "no replay was kept for it";
  ASSERT_TRUE(DesktopGamesService::IsLocalRun(scores[1].run)) << scores[1].run;
  std::optional<std::string> bytes;
  ann->LoadReplay(scores[1].run, [&](std::string b) { bytes = std::move(b); });
  EXPECT_EQ(bytes, std::string("run of 20") + std::string(1, '\0') + "\xff") << "bytes and all";
  // A player with a score but no replay, a key that names no board and player, and a bare number.
  // Each must be answered with empty bytes. Since the optional is reset first, a call that never
  // answers fails too.
  for (const std::string& other : {std::string("local:board:bob"), std::string("local:nothing"), std::string("8")}) {
    bytes.reset();
    ann->LoadReplay(other, [&](std::string b) { bytes = std::move(b); });
    EXPECT_EQ(bytes, "") << other;
  }
  EXPECT_TRUE(AsideFiles(folder_ + "/deeper").empty()) << "the older file is no damaged one";
}

// A file proven damaged goes aside (bytes and all) with one warning, a fresh one takes its place,
// and the service says its scores were lost, so that the game reports its best again.
TEST_F(DesktopGamesServiceTest, ADamagedFileIsSetAsideOnceAndRebuilt) {
  // Three kinds of damage: no database at all, a sound database whose table has the wrong columns,
  // and a real score file that lost its second half.
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"garbage", [](const std::string& path) { std::ofstream(path) << std::string(4096, 'x'); }},
      {"score table of another shape",
       [](const std::string& path) {
         // This file opens without an error, so the damage can only be noticed by looking at the
         // table itself.
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE leaderboard_scores (a)", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       }},
      {"cut in half",
       [](const std::string& path) {
         eng::Log quiet;
         quiet.SetEcho(false);
         {
           // The service makes the file, so it has the real layout. The block closes it before the
           // plain connection below writes to it.
           DesktopGamesService one(path, "ann", quiet);
           one.Activate();
           one.Authenticate(nullptr);
           one.ReportScore(1, "board", nullptr);
         }
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
         // The 400 rows make the file grow, so that cutting it in half takes away part of the
         // stored scores.
         ASSERT_EQ(sqlite3_exec(db,
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                                " INSERT INTO leaderboard_scores SELECT 'board ' || i, 'ann', i, 0 FROM n",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         sqlite3_close(db);
         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
       }},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that the count of files set aside covers that case alone.
    const std::string folder = folder_ + "/case" + std::to_string(index++);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/prefs.scores.sqlite";
    c.make(path);
    // Read before the service touches the file, to compare with the copy set aside.
    const std::string bytes = ReadBytes(path);
    // Drops the lines of the case before; each case expects exactly one.
    log_ = eng::Log();
    log_.SetEcho(false);
    bool signedIn = false;
    auto service = SignIn("ann", &signedIn, path);
    // Damage does not keep the player signed out: the fresh file is in use at once, and
    // ScoresLost() is what tells the game.
    EXPECT_TRUE(signedIn);
    EXPECT_TRUE(service->ScoresLost());
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_EQ(log_.Lines()[0].level, eng::LogLevel::Warning);
    const std::vector<std::string> aside = AsideFiles(folder);
    ASSERT_EQ(aside.size(), 1u);
    // The warning has to name the new path, so that the player can find the old file.
    EXPECT_NE(log_.Lines()[0].text.find(aside[0]), std::string::npos) << log_.Lines()[0].text;
    // Compared inside EXPECT_TRUE, so that a failure does not print the whole binary file.
    EXPECT_TRUE(ReadBytes(aside[0]) == bytes) << "set aside unchanged";
    EXPECT_TRUE(Report(*service, 5));
    EXPECT_EQ(Lines(Load(*service)), std::vector<std::string>{"ann 5 *"});
    // Closes the file first, so that the next service opens it as a new launch would.
    service.reset();
    auto again = SignIn("ann", nullptr, path);
    EXPECT_FALSE(again->ScoresLost()) << "the fresh file is sound at the next launch";
    EXPECT_EQ(Lines(Load(*again)), std::vector<std::string>{"ann 5 *"});
    // Still the one warning from before: opening the rebuilt file adds none.
    EXPECT_EQ(log_.Lines().size(), 1u);
  }
}

// Nothing says the scores are gone: the file is left alone and the player stays signed out.
TEST_F(DesktopGamesServiceTest, AFileThatCannotBeOpenedNowIsLeftAloneWithOneWarning) {
  std::filesystem::create_directories(folder_);
  const std::string locked = folder_ + "/locked.scores.sqlite";
  // A sound file with one score, which must still be there at the end.
  Report(*SignIn("ann", nullptr, locked), 9);
  const std::string lockedBytes = ReadBytes(locked);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(locked.c_str(), &other), SQLITE_OK);
  // A second connection holds the file under an exclusive lock until it is closed below, so the
  // service cannot read it in the meantime.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::string folder = folder_ + "/a folder";
  // A folder stands where the file should be. The one inside it shows later that nothing was
  // removed or moved.
  std::filesystem::create_directories(folder + "/inside");
  for (const std::string& path : {locked, folder}) {
    SCOPED_TRACE(path);
    log_ = eng::Log();
    log_.SetEcho(false);
    bool signedIn = true;
    auto service = SignIn("ann", &signedIn, path);
    EXPECT_FALSE(signedIn);
    // Reporting a loss here would make the game treat scores as gone that are still in the file.
    EXPECT_FALSE(service->ScoresLost());
    EXPECT_FALSE(Report(*service, 5));
    EXPECT_TRUE(Load(*service).empty());
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_EQ(log_.Lines()[0].level, eng::LogLevel::Warning);
    EXPECT_NE(log_.Lines()[0].text.find(path), std::string::npos);
    // Both paths lie directly in folder_, so this one look covers either being set aside.
    EXPECT_TRUE(AsideFiles(folder_).empty());
  }
  // Gives up the lock. The 9 is then readable again, and the 5 refused in the loop has left no
  // trace.
  sqlite3_close(other);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));
  EXPECT_EQ(Lines(Load(*SignIn("ann", nullptr, locked))), std::vector<std::string>{"ann 9 *"});
}

// Dates are seconds since 1970 in the file; an edited one may lie outside what a clock time
// holds (after 2262 or before 1677): it is clamped, never wrapped.
TEST_F(DesktopGamesServiceTest, DatesOutsideTheClocksRangeAreClamped) {
  auto service = SignIn("ann");
  ASSERT_TRUE(Report(*service, 1));
  // A second connection edits the file while the service has it open, as an outside tool could.
  // The service must see the new rows at its next load.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO leaderboard_scores VALUES ('board', 'late', 30, 100000000000),"
                         " ('board', 'later', 20, 9223372036854775807), ('board', 'early', 10, -100000000000)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const auto scores = Load(*service);
  ASSERT_EQ(scores.size(), 4u);
  // Sorted by score, the two late dates come first (30 and 20), then the early one (10), then the
  // player's own 1. In nanoseconds a 64-bit clock reaches about 9.2 billion seconds from 1970; 100
  // billion would overflow.
  for (int i : {0, 1}) {
    SCOPED_TRACE(scores[i].playerId);
    // The largest clock time is cut to whole seconds, because the file holds no finer ones.
    EXPECT_EQ(scores[i].date, std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::duration::max())));
    EXPECT_EQ(eng::FormatDateTime(scores[i].date).substr(0, 4), "2262");
  }
  EXPECT_EQ(scores[2].playerId, "early");
  EXPECT_EQ(eng::FormatDateTime(scores[2].date).substr(0, 4), "1677");
}

// A report before sign-in is refused even though the service is active, and loading gives nothing.
// The same service takes reports as soon as the player is signed in, so the early refusal leaves
// no lasting state.
TEST_F(DesktopGamesServiceTest, ReportsBeforeSignInFail) {
  DesktopGamesService service(path_, "ann", log_);
  service.Activate();
  EXPECT_FALSE(Report(service, 5)) << "no sign-in yet";
  EXPECT_TRUE(Load(service).empty());
  bool signedIn = false;
  service.Authenticate([&](bool ok) { signedIn = ok; });
  ASSERT_TRUE(signedIn);
  EXPECT_TRUE(Report(service, 5));
}

// The score file keeps the preferences' folder and extension, with ".scores" put before the
// extension; a name without one gets ".scores.sqlite". With no preferences path the scores stay in
// memory and nothing is written to disk.
TEST(DesktopGamesServicePath, LivesBesideThePreferences) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/a/.local/share/hoplark/prefs.sqlite", "/home/a/.local/share/hoplark/prefs.scores.sqlite"},
      {"/tmp/run.db", "/tmp/run.scores.db"},
      {"/tmp/noext", "/tmp/noext.scores.sqlite"},
      {"", ":memory:"},
  };
  for (const auto& [prefs, scores] : cases) EXPECT_EQ(DesktopGamesService::PathBeside(prefs), scores) << prefs;
}

}  // namespace

// A board kept in plain memory (a verification's) answers every call as one in a ":memory:" file.
TEST(DesktopGamesServicePlainMemory, AnswersAsABoardInAMemoryFile) {
  using Steps = std::vector<std::pair<std::string, int64_t>>;  // board, score reported
  // What one run does. No expected answers are listed: the file-backed run supplies them for the
  // other.
  struct Case {
    const char* name;
    const char* player;
    bool signIn;
    Steps reports;
  };
  const Case cases[] = {
      {"bests, lower reports, two boards", "ann", true, {{"b", 12}, {"b", 7}, {"o", 3}, {"b", 30}, {"b", 30}}},
      {"huge and negative scores", "bob", true, {{"b", -5}, {"b", int64_t{1} << 40}, {"b", -9}}},
      {"no sign-in", "ann", false, {{"b", 4}}},
      {"no player", "", true, {{"b", 4}}},
  };
  eng::Log log;
  log.SetEcho(false);
  for (const Case& c : cases) {
    // Index 0 is the SQLite board in memory and index 1 the plain one. Each callback adds a line,
    // so the order of the answers is compared as well as their content.
    std::vector<std::string> answers[2];
    for (int plain = 0; plain < 2; ++plain) {
      auto service = plain ? std::make_unique<DesktopGamesService>(DesktopGamesService::PlainMemory{}, c.player, log)
                           : std::make_unique<DesktopGamesService>(":memory:", c.player, log);
      // Every third best has no replay to keep.
      int asked = 0;
      // In the first case the new bests are 12, 3 and then 30, so the 30 comes without a replay.
      // Both boards must then also drop the replay of the 12 in the same way.
      service->replayOf = [&](int64_t score) {
        return ++asked % 3 == 0 ? std::string() : "run " + std::to_string(score) + std::string(1, '\0');
      };
      std::vector<std::string>& out = answers[plain];
      service->Activate();
      if (c.signIn) service->Authenticate([&](bool ok) { out.push_back(ok ? "in" : "out"); });
      for (const auto& [board, score] : c.reports)
        service->ReportScore(score, board, [&](bool ok) { out.push_back(ok ? "taken" : "refused"); });
      // Both boards must ask for a replay equally often, as the counter decides which best goes
      // without one.
      out.push_back("asked " + std::to_string(asked));
      // The last board never gets a report, so that an unknown board is compared too.
      for (const char* board : {"b", "o", "none"}) {
        service->LoadScores(board, [&](std::vector<LeaderboardScore> scores) {
          for (const LeaderboardScore& s : scores) {
            out.push_back(s.playerId + " " + s.formattedValue + " " + std::to_string(s.value) +
                          (s.isLocalPlayer ? " own " : " ") + s.run);
            // The two runs happen at different times, so dates cannot go into the compared lines;
            // each is only checked to be less than a minute old.
            EXPECT_LT(std::chrono::system_clock::now() - s.date, std::chrono::seconds(60)) << c.name;
            // Called from inside the LoadScores callback, so a service must allow a second request
            // while it is still answering the first.
            service->LoadReplay(s.run, [&](std::string bytes) { out.push_back("replay " + bytes); });
          }
        });
      }
      // A well-formed key for a player without a score, asked in each case, including those with
      // no sign-in or no player name.
      service->LoadReplay("local:b:nobody", [&](std::string bytes) { out.push_back("other " + bytes); });
      EXPECT_FALSE(service->ScoresLost());
    }
    EXPECT_EQ(answers[1], answers[0]) << c.name;
    EXPECT_FALSE(answers[0].empty()) << c.name;
  }
}
