// The game, the server and a real verifier together: runs recorded by the headless game are proved
// by playing them back, and every kind of forgery is turned away with its reason.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "TestService.h"
#include "core/Db.h"

namespace scores {
namespace {

using nlohmann::json;

struct Output {
  int status = -1;
  std::string text;
};

Output RunCommand(const std::string& command) {
  Output out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.text.append(buf, n);
  const int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class GameEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.WaitListening());
    dir = test::ClusterState() + "/game-" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/home'").c_str()), 0);
    // The game's own files stay in the test's folder.
    setenv("HOME", (dir + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/home/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/home/config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
  }
  void TearDown() override { (void)std::system(("rm -rf '" + dir + "'").c_str()); }

  // Three autoplayed rounds bound to `player`; the readable replay of the best one.
  std::string Play(const std::string& player, int seed) {
    const std::string file = dir + "/run-" + player + "-" + std::to_string(seed) + ".txt";
    const Output out = RunCommand(
        std::string(HOPLARK_BINARY) + " --headless --quiet --autoplay good --rounds 3 --seed " + std::to_string(seed) +
        " --player " + player + " --record '" + file + "' --prefs '" + dir + "/prefs-" + std::to_string(seed) + "'");
    EXPECT_EQ(out.status, 0) << out.text;
    return ReadFile(file);
  }
  static long long Claim(const std::string& replay) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(replay, m, std::regex("\nscore (\\d+)\n")));
    return m.empty() ? -1 : std::stoll(m[1]);
  }
  std::string Submit(const test::Player& p, long long claim, const std::string& replay) {
    const auto res =
        http.Post("/v1/runs", test::Bearer(p.token), test::SubmitBody("best", claim, replay), "application/json");
    EXPECT_TRUE(res && res->status == 202) << (res ? res->body : "no answer");
    return res && res->status == 202 ? json::parse(res->body)["run"].get<std::string>() : "";
  }
  json Decided(const std::string& run) {
    for (int i = 0; i < 600; ++i) {
      const auto res = http.Get("/v1/runs/" + run);
      if (res && res->status == 200) {
        json info = json::parse(res->body);
        if (info["status"] != "pending") return info;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "run " << run << " still pending";
    return {};
  }

  // One launch of the game, signed in through `prefs`, with the service at `url`: its standard
  // output, and the player id the launch left in its preferences.
  struct Launch {
    std::string out, player;
  };
  Launch Online(const std::string& url, const std::string& prefs, const std::string& args) {
    const std::string dump = dir + "/dump.json";
    std::remove(dump.c_str());
    const Output out = RunCommand(std::string(HOPLARK_BINARY) + " --headless --quiet --scores-server " + url +
                                  " --prefs '" + dir + "/" + prefs + "' --dump '" + dump + "' " + args);
    EXPECT_EQ(out.status, 0) << out.text;
    const json state = json::parse(ReadFile(dump), nullptr, false);
    const bool known = state.is_object() && state["prefs"].contains("ScoresPlayer");
    return {out.text, known ? state["prefs"]["ScoresPlayer"].get<std::string>() : ""};
  }
  int64_t Count(const std::string& sql, const std::string& player) {
    DbConnection db(database.conninfo());
    return db.Exec(sql, {DbParam::Text(player)}).Int(0, 0);
  }
  // Polls (bounded) until `done`; false when it never came.
  template <class Done>
  static bool Eventually(Done done, int seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  // A loopback address where nothing listens (the port was free a moment ago).
  static std::string DeadUrl() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  }
  std::string Url() const { return server.url(); }
  // The rounds an autoplayed launch printed that set a new best: the game reports those.
  static int NewBests(const std::string& out) {
    int bests = 0;
    long long best = 0;
    const std::regex line("round \\d+: score \\d+, best (\\d+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
      if (const long long b = std::stoll((*it)[1]); b > best) {
        best = b;
        ++bests;
      }
    return bests;
  }

  test::TestDatabase database;
  test::ScoresProcess server{"serve", database.conninfo(), {"--submit-rate", "0", "--address-rate", "0"}};
  test::ScoresProcess verifier{"verify", database.conninfo()};
  httplib::Client http{"127.0.0.1", [this] {
                         server.WaitListening();
                         return server.port();
                       }()};
  std::string dir;
};

TEST_F(GameEndToEnd, TheBestOfThreeRoundsIsVerifiedRankedAndItsReplayPlaysBackToTheSameScore) {
  const test::Player ann = test::Register(http, "Ann");
  const std::string replay = Play(ann.id, 3);
  const long long claim = Claim(replay);
  ASSERT_GT(claim, 0);
  const std::string run = Submit(ann, claim, replay);
  const json info = Decided(run);
  EXPECT_EQ(info["status"], "verified") << info.dump();
  EXPECT_EQ(info["score"], claim);
  const json top = json::parse(http.Get("/v1/leaderboards/best/top")->body);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["player"], ann.id);
  EXPECT_EQ(top[0]["score"], claim);
  EXPECT_EQ(top[0]["run"], run);

  const auto file = http.Get("/v1/runs/" + run + "/replay");
  ASSERT_TRUE(file && file->status == 200);
  const std::string path = dir + "/downloaded.txt";
  std::ofstream(path, std::ios::binary) << file->body;
  const Output back = RunCommand(std::string(HOPLARK_BINARY) + " --headless --quiet --replay '" + path + "' --prefs '" +
                                 dir + "/prefs-back'");
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(back.text, std::to_string(claim) + "\n");
}

TEST_F(GameEndToEnd, ForgedTamperedAndStolenRunsAreRejectedWithReasonsAndAResentOneCountsOnce) {
  const test::Player ann = test::Register(http, "Ann"), eve = test::Register(http, "Eve");
  const std::string replay = Play(ann.id, 4);
  const long long claim = Claim(replay);
  ASSERT_GT(claim, 0);
  const std::string honest = Submit(ann, claim, replay);
  EXPECT_EQ(Submit(ann, claim, replay), honest);

  // The claim edited in the request, and in the replay itself.
  const std::string forged = Submit(ann, claim + 5, replay);
  std::string edited =
      std::regex_replace(replay, std::regex("\nscore \\d+\n"), "\nscore " + std::to_string(claim + 5) + "\n");
  const std::string forgedFile = Submit(ann, claim + 5, edited);
  // One tap (the second: the first starts the round) moved a frame later.
  const std::regex tap("\n(\\d+) down ([^\n]*)\n(\\d+) up ([^\n]*)\n");
  auto it = std::sregex_iterator(replay.begin(), replay.end(), tap);
  ASSERT_NE(it, std::sregex_iterator());
  ASSERT_NE(++it, std::sregex_iterator());
  const std::smatch& m = *it;
  const std::string tampered = m.prefix().str() + "\n" + std::to_string(std::stoll(m[1]) + 1) + " down " + m.str(2) +
                               "\n" + std::to_string(std::stoll(m[3]) + 1) + " up " + m.str(4) + "\n" +
                               m.suffix().str();
  ASSERT_NE(tampered, replay);
  const std::string moved = Submit(ann, claim, tampered);
  // Ann's run sent under Eve's token.
  const std::string stolen = Submit(eve, claim, replay);

  EXPECT_EQ(Decided(honest)["status"], "verified");
  const json f = Decided(forged), ff = Decided(forgedFile), t = Decided(moved), s = Decided(stolen);
  EXPECT_EQ(f["status"], "rejected");
  EXPECT_EQ(f["reason"], "replay claims " + std::to_string(claim) + ", not the submitted " + std::to_string(claim + 5));
  EXPECT_EQ(ff["status"], "rejected");
  EXPECT_FALSE(ff["reason"].get<std::string>().empty());
  EXPECT_EQ(t["status"], "rejected") << t.dump();
  EXPECT_FALSE(t["reason"].get<std::string>().empty());
  EXPECT_EQ(s["status"], "rejected");
  EXPECT_EQ(s["reason"], "replay was played by another player");
  const json top = json::parse(http.Get("/v1/leaderboards/best/top")->body);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["run"], honest);
}

// A launch too short for the sign-in to come back between its frames still keeps the sign-in:
// the next launch does not register again.
TEST_F(GameEndToEnd, AShortLaunchKeepsItsSignInAndTheNextOneDoesNotRegisterAgain) {
  const Launch first = Online(Url(), "prefs", "--frames 2");
  ASSERT_FALSE(first.player.empty()) << "the sign-in was stored before the game closed";
  EXPECT_EQ(Online(Url(), "prefs", "--frames 2").player, first.player);
  EXPECT_EQ(Count("SELECT count(*) FROM players WHERE id::text <> $1", first.player), 0) << "registered once";
}

TEST_F(GameEndToEnd, TheGamePlaysThreeRoundsOnlineItsBestIsVerifiedAndItsReplayPlaysBack) {
  const std::string record = dir + "/best.txt";
  const Launch run = Online(Url(), "prefs", "--autoplay good --rounds 3 --seed 5 --record '" + record + "'");
  ASSERT_FALSE(run.player.empty());
  const long long claim = Claim(ReadFile(record));
  ASSERT_GT(claim, 0);
  // Every round's report went before the game closed; the best is ranked once it is verified.
  ASSERT_EQ(Count("SELECT count(*) FROM runs WHERE player_id::text = $1", run.player), NewBests(run.out)) << run.out;
  // The board the game reports to is the one its first run names.
  DbConnection db(database.conninfo());
  const std::string board =
      db.Exec("SELECT leaderboard FROM runs WHERE player_id::text = $1 LIMIT 1", {DbParam::Text(run.player)})
          .Text(0, 0);
  json top;
  ASSERT_TRUE(Eventually([&] {
    const auto res = http.Get("/v1/leaderboards/" + board + "/top");
    top = res && res->status == 200 ? json::parse(res->body) : json::array();
    return top.size() == 1 && top[0]["score"] == claim;
  })) << top.dump();
  EXPECT_EQ(top[0]["player"], run.player);
  EXPECT_EQ(Decided(top[0]["run"].get<std::string>())["status"], "verified");

  const auto file = http.Get("/v1/runs/" + top[0]["run"].get<std::string>() + "/replay");
  ASSERT_TRUE(file && file->status == 200);
  const std::string path = dir + "/downloaded.hoplark";
  std::ofstream(path, std::ios::binary) << file->body;
  const Output back = RunCommand(std::string(HOPLARK_BINARY) + " --headless --quiet --replay '" + path + "' --prefs '" +
                                 dir + "/prefs-back'");
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(back.text, std::to_string(claim) + "\n");
}

// Signed in, then three rounds (one launch each) with the service out of reach: the next launches with it back
// deliver each of the three reports, once.
TEST_F(GameEndToEnd, ThreeRoundsPlayedOfflineAreDeliveredOnceWhenTheServiceIsBack) {
  const std::string player = Online(Url(), "prefs", "--frames 2").player;
  ASSERT_FALSE(player.empty());
  // Longer rounds each time, so that each is a new best, which the game reports.
  std::string played;
  for (int landings : {2, 4, 6})
    played +=
        Online(DeadUrl(), "prefs", "--autoplay good --rounds 1 --seed 6 --round-length " + std::to_string(landings))
            .out;
  ASSERT_EQ(NewBests(played), 3) << played;
  EXPECT_EQ(Count("SELECT count(*) FROM runs WHERE player_id::text = $1", player), 0);
  // A report that failed waits out its backoff (a few seconds): launches until it is due.
  const char* runs = "SELECT count(*) FROM runs WHERE player_id::text = $1";
  EXPECT_TRUE(Eventually([&] {
    Online(Url(), "prefs", "--frames 2");
    return Count(runs, player) >= 3;
  }));
  Online(Url(), "prefs", "--frames 2");
  EXPECT_EQ(Count(runs, player), 3);
  EXPECT_TRUE(Eventually([&] {
    return Count("SELECT count(*) FROM runs WHERE player_id::text = $1 AND status = 'verified'", player) == 3;
  })) << "each report's replay plays back to its claim";
}

// The service's database started afresh under a signed-in game, so its token is unknown (401):
// the game signs in anew once; a round it played offline under the old id is not sent under the
// new one (its replay is bound to the old id: it stays on this machine), and later rounds go under
// the new id and are verified.
TEST_F(GameEndToEnd, AGameTheServiceForgotSignsInAnewAndOnlyRoundsUnderTheNewIdAreSent) {
  const std::string old = Online(Url(), "prefs", "--frames 2").player;
  ASSERT_FALSE(old.empty());
  const Launch offline = Online(DeadUrl(), "prefs", "--autoplay good --rounds 1 --seed 6 --round-length 2");
  ASSERT_EQ(NewBests(offline.out), 1) << offline.out;
  DbConnection(database.conninfo()).Exec("TRUNCATE players, runs, verify_jobs, best_runs");

  // Once the waiting report is due, a launch meets the 401 with it.
  std::string now;
  json log;
  ASSERT_TRUE(Eventually([&] {
    now = Online(Url(), "prefs", "--frames 2").player;
    log = json::parse(ReadFile(dir + "/dump.json"), nullptr, false)["log"];
    return now != old;
  })) << "still signed in as "
      << now;
  ASSERT_FALSE(now.empty());
  EXPECT_NE(log.dump().find("1 report of a round played under the earlier sign-in cannot be sent under the new one"),
            std::string::npos)
      << log.dump();
  EXPECT_EQ(Count("SELECT count(*) FROM players WHERE id::text <> $1", now), 0) << "signed in anew once";
  EXPECT_EQ(Count("SELECT count(*) FROM runs WHERE player_id::text <> $1", ""), 0) << "the old round was not sent";

  const Launch next = Online(Url(), "prefs", "--autoplay good --rounds 1 --seed 6 --round-length 6");
  ASSERT_EQ(NewBests(next.out), 1) << next.out;
  EXPECT_EQ(next.player, now);
  EXPECT_TRUE(Eventually([&] {
    return Count("SELECT count(*) FROM runs WHERE player_id::text = $1 AND status = 'verified'", now) == 1;
  })) << "the round under the new id is delivered and plays back to its claim";
  EXPECT_EQ(Count("SELECT count(*) FROM runs WHERE player_id::text <> $1", now), 0);
}

// The player's name and the service's address are settings: given on the command line they are
// kept for later launches; a changed name renames the same player on the service; a bad one is not
// used (a warning, and the system user's name); the environment holds for one launch only.
TEST_F(GameEndToEnd, TheNameAndTheServiceAreSettingsAndAChangedNameRenamesThePlayer) {
  const char* user = std::getenv("USER");
  const std::string userBefore = user ? user : "";
  setenv("USER", "tester", 1);
  // One headless launch on the test's preferences, without --scores-server unless `args` has it.
  auto game = [&](const std::string& args) {
    const std::string dump = dir + "/dump.json";
    std::remove(dump.c_str());
    const Output out = RunCommand(std::string(HOPLARK_BINARY) + " --headless --quiet --frames 2 --prefs '" + dir +
                                  "/prefs' --dump '" + dump + "' " + args);
    EXPECT_EQ(out.status, 0) << args;
    return json::parse(ReadFile(dump), nullptr, false);
  };
  auto name = [&](const std::string& player) {
    return DbConnection(database.conninfo())
        .Exec("SELECT name FROM players WHERE id::text = $1", {DbParam::Text(player)})
        .Text(0, 0);
  };
  const json first = game("--scores-server " + Url() + " --player-name 'Ann Lee'");
  const std::string player = first["prefs"].value("ScoresPlayer", "");
  ASSERT_FALSE(player.empty());
  EXPECT_EQ(name(player), "Ann Lee");
  EXPECT_EQ(first["prefs"]["ScoresName"], "Ann Lee");

  game("");  // the kept address and name
  EXPECT_EQ(name(player), "Ann Lee");
  game("--player-name Bea");
  EXPECT_EQ(name(player), "Bea");
  const json bad = game("--player-name \"$(printf 'bad\001name')\"");
  EXPECT_NE(bad["log"].dump().find("is not used (name holds a control character); the player is named 'tester'"),
            std::string::npos)
      << bad["log"].dump();
  EXPECT_EQ(bad["prefs"]["ScoresName"], "Bea") << "a bad name is not kept";
  EXPECT_EQ(name(player), "tester");
  setenv("HOPLARK_PLAYER_NAME", "Cy", 1);
  game("");
  unsetenv("HOPLARK_PLAYER_NAME");
  EXPECT_EQ(name(player), "Cy");
  EXPECT_EQ(game("")["prefs"]["ScoresName"], "Bea");
  EXPECT_EQ(name(player), "Bea") << "the setting again";

  const json off = game("--scores-server off --player-name Dee");
  EXPECT_EQ(off["prefs"]["ScoresServer"], "");
  game("");
  EXPECT_EQ(name(player), "Bea") << "no service any more";
  EXPECT_EQ(Count("SELECT count(*) FROM players WHERE id::text <> $1", player), 0) << "one player throughout";
  if (user) setenv("USER", userBefore.c_str(), 1);
  else unsetenv("USER");
}

}  // namespace
}  // namespace scores
