// The desktop games service: best scores per player in their own SQLite table.
#include "engine/platform/DesktopGamesService.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/Log.h"

namespace {

using eng::DesktopGamesService;
using eng::LeaderboardScore;

class DesktopGamesServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "scores-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/deeper/prefs.scores.sqlite";
    log_.SetEcho(false);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A service for `player`, activated and asked to sign in; `signedIn` gets the answer.
  std::unique_ptr<DesktopGamesService> SignIn(const std::string& player, bool* signedIn = nullptr,
                                              const std::string& path = "") {
    auto service = std::make_unique<DesktopGamesService>(path.empty() ? path_ : path, player, log_);
    service->Activate();
    bool answer = false;
    service->Authenticate([&](bool ok) { answer = ok; });
    if (signedIn) *signedIn = answer;
    return service;
  }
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
  static std::vector<std::string> Lines(const std::vector<LeaderboardScore>& scores) {
    std::vector<std::string> out;
    for (const auto& s : scores) out.push_back(s.playerId + " " + s.formattedValue + (s.isLocalPlayer ? " *" : ""));
    return out;
  }

  std::string folder_;
  std::string path_;
  eng::Log log_;
};

TEST_F(DesktopGamesServiceTest, KeepsEachPlayersBestDurablyBestFirstWithTheOwnEntryMarked) {
  const auto before = std::chrono::system_clock::now() - std::chrono::seconds(1);
  {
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
    EXPECT_TRUE(Report(*bob, int64_t{1} << 40));
  }
  auto ann = SignIn("ann");
  const auto scores = Load(*ann);
  EXPECT_EQ(Lines(scores), (std::vector<std::string>{"bob 1099511627776", "ann 12 *"}));
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[1].value, 12);
  EXPECT_GE(scores[1].date, before);
  EXPECT_LE(scores[1].date, std::chrono::system_clock::now());
  EXPECT_EQ(Lines(Load(*ann, "other board")), std::vector<std::string>{"ann 3 *"});
  EXPECT_TRUE(Load(*ann, "no such board").empty());
}

TEST_F(DesktopGamesServiceTest, LoadsTheTopTenOnly) {
  for (int i = 0; i < 12; ++i) Report(*SignIn("player" + std::to_string(i)), 100 + i);
  const auto scores = Load(*SignIn("player0"));
  ASSERT_EQ(scores.size(), static_cast<size_t>(DesktopGamesService::kMaxLoaded));
  EXPECT_EQ(scores.front().formattedValue, "111");
  EXPECT_EQ(scores.back().formattedValue, "102");
}

TEST_F(DesktopGamesServiceTest, NamesAndIdsAreDataNeverSql) {
  const std::string player = "x'); DROP TABLE leaderboard_scores; --";
  const std::string board = "b\" OR 1=1 --";
  auto service = SignIn(player);
  EXPECT_TRUE(Report(*service, 5, board));
  EXPECT_TRUE(Report(*SignIn("y"), 6, "board"));
  EXPECT_EQ(Lines(Load(*service, board)), std::vector<std::string>{player + " 5 *"});
  EXPECT_EQ(Lines(Load(*service, "board")), std::vector<std::string>{"y 6"});
}

TEST_F(DesktopGamesServiceTest, AnUnusableFileLeavesThePlayerSignedOutWithOneWarning) {
  std::filesystem::create_directories(folder_);
  const std::string notADatabase = folder_ + "/garbage.sqlite";
  std::ofstream(notADatabase) << std::string(4096, 'x');
  // Someone else's database with a table of our name but another shape.
  const std::string foreign = folder_ + "/foreign.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE leaderboard_scores (a)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  for (const std::string& path : {notADatabase, foreign, folder_ /* a folder */}) {
    SCOPED_TRACE(path);
    log_ = eng::Log();
    log_.SetEcho(false);
    bool signedIn = true;
    auto service = SignIn("ann", &signedIn, path);
    EXPECT_FALSE(signedIn);
    EXPECT_FALSE(Report(*service, 5));
    EXPECT_TRUE(Load(*service).empty());
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_EQ(log_.Lines()[0].level, eng::LogLevel::Warning);
    EXPECT_NE(log_.Lines()[0].text.find(path), std::string::npos);
  }
  // The bad file is left as it was: nothing of the player's is thrown away.
  EXPECT_EQ(std::filesystem::file_size(notADatabase), 4096u);
}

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
