// Runs of the real program with odd screens, files and options: each ends with a clear status,
// never a crash, a hang or a lost dump.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"
#include "tests/app/RunFixture.h"

namespace {

using apptest::RunFixture;
using apptest::RunResult;

class RobustRun : public RunFixture {};

TEST_F(RobustRun, EveryScreenShapePlaysWholeRounds) {
  for (const char* size : {"1280x720", "1920x1080", "800x600", "960x540", "1000x1000", "16384x16", "16x16"}) {
    for (const char* mode : {"perfect", "good"}) {
      const RunResult r = Exec(std::string("--headless --quiet --size ") + size + " --autoplay " + mode +
                               " --rounds 2 --prefs " + Path(std::string(size) + mode + ".sqlite"));
      EXPECT_EQ(r.status, 0) << size << " " << mode << "\n" << r.err;
      EXPECT_NE(r.out.find("round 2: score "), std::string::npos) << size << " " << mode;
      EXPECT_EQ(r.out.find("round 2: score 0,"), std::string::npos) << size << " " << mode << " landed nothing";
    }
  }
}

TEST_F(RobustRun, ScriptsThatAreNoRegularFilesAreRefused) {
  std::filesystem::create_directories(Path("folder"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  Write("big.txt", std::string(17u * 1024u * 1024u, '#'));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/dev/zero", "is not a regular file"},
      {Path("fifo"), "is not a regular file"},
      {Path("folder"), "is a folder"},
      {Path("big.txt"), "is larger than 16 MB"},
  };
  for (const auto& [script, reason] : cases) {
    // `timeout` turns a hang into a failure instead of a stuck test.
    const RunResult r = Exec("--headless --quiet --script " + script + " --dump " + Path("never.json"), "timeout 20");
    EXPECT_EQ(r.status, 2) << script << "\n" << r.err;
    EXPECT_NE(r.err.find("cannot read script '" + script + "': " + reason), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("never.json")));
}

TEST_F(RobustRun, DumpAndTraceAreWrittenWhateverBytesTheTextsHold) {
  // A store folder whose name is no UTF-8 (it shows in log lines), a store value and key that are
  // no UTF-8 (SQLite keeps any bytes), and a script path that is none either.
  const std::string folder = Path("prefs-\xff\xfe");
  {
    eng::Log log;
    log.SetEcho(false);
    auto store = eng::PreferencesStore::Open(folder + "/p.sqlite", log);
    store->SetText("Note", "caf\xc3");  // cut in the middle of a character
    store->SetText("Key\x80", "ok");
  }
  Write("click.txt", "5 click Canvas/\xc0\xaf\n30 quit\n");
  const RunResult r = Exec("--headless --quiet --script " + Path("click.txt") + " --prefs " + folder +
                           "/p.sqlite --dump " + Path("dump.json") + " --trace " + Path("trace.jsonl"));
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json dump = nlohmann::json::parse(Read(Path("dump.json")));
  EXPECT_EQ(dump["prefs"]["Note"], "caf\xef\xbf\xbd");  // the stray byte is U+FFFD
  EXPECT_EQ(dump["prefs"]["Key\xef\xbf\xbd"], "ok");
  EXPECT_EQ(dump["frame"], 30);
  const std::string trace = Read(Path("trace.jsonl"));
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 31);
  const nlohmann::json first = nlohmann::json::parse(trace.substr(0, trace.find('\n')), nullptr, false);
  EXPECT_EQ(first.value("frame", -1), 0);
}

TEST_F(RobustRun, AutoplayersPlayWholeRoundsAtEveryFrameStep) {
  // 0.25 s steps once made the perfect player wait for a moment that never came.
  for (const char* dt : {"0.001", "0.0625", "0.125", "0.25", "0.3", "0.3333"}) {
    for (const char* mode : {"perfect", "good", "random"}) {
      const std::string what = std::string(dt) + " " + mode;
      const RunResult r = Exec(std::string("--headless --quiet --dt ") + dt + " --autoplay " + mode +
                                   " --rounds 2 --prefs " + Path(std::string(dt) + mode + ".sqlite"),
                               "timeout 60");
      EXPECT_EQ(r.status, 0) << what << "\n" << r.err;
      EXPECT_NE(r.out.find("round 2: score "), std::string::npos) << what;
      if (std::string(mode) != "random") {
        EXPECT_EQ(r.out.find(": score 0,"), std::string::npos) << what << " landed nothing:\n" << r.out;
      }
    }
  }
  EXPECT_EQ(Exec("--headless --dt 1e-50").status, 2);
}

TEST_F(RobustRun, AQuitNoRunWouldReachIsRefused) {
  Write("late.txt", "5 tap\n10000000000 quit\n");
  const RunResult r = Exec("--headless --quiet --script " + Path("late.txt"), "timeout 20");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("script:2: frame 10000000000 lies beyond the last frame"), std::string::npos) << r.err;
}

// Starts the program, waits until it plays (`playing` has grown), sends `signal`; returns its status
// as a shell would.
int RunUntilSignal(const std::string& args, int signal, const std::string& out, const std::string& playing) {
  const pid_t child = fork();
  if (child == 0) {
    const std::string cmd = std::string("exec ") + HOPLARK_BINARY + " " + args + " >" + out + " 2>/dev/null";
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  auto started = [&] {
    std::error_code missing;
    const auto size = std::filesystem::file_size(playing, missing);
    return !missing && size > 0;  // a round reported, or a frame traced
  };
  // Slow builds (sanitizers) on a busy machine take a while to finish their first round.
  for (int i = 0; i < 1200 && !started(); ++i) ::usleep(50 * 1000);
  ::kill(child, signal);
  int raw = 0;
  ::waitpid(child, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

TEST_F(RobustRun, SignalsEndAHeadlessRunWithItsDumpTraceAndStore) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) {
    const std::string tag = std::to_string(signal);
    const std::string store = Path(tag + ".sqlite");
    const int status = RunUntilSignal("--headless --quiet --autoplay good --rounds 100000000 --prefs " + store +
                                          " --dump " + Path(tag + ".json") + " --trace " + Path(tag + ".trace"),
                                      signal, Path(tag + ".out"), Path(tag + ".out"));
    EXPECT_EQ(status, 128 + signal);
    const nlohmann::json dump = nlohmann::json::parse(Read(Path(tag + ".json")), nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << signal;
    bool logged = false;
    for (const auto& line : dump["log"])
      logged = logged || line.value("text", "") == "Runner: stopped by signal " + tag + " after frame " +
                                                       std::to_string(dump["frame"].get<int64_t>());
    EXPECT_TRUE(logged) << signal;
    // The trace ends with that same frame, on a whole line.
    const std::string trace = Read(Path(tag + ".trace"));
    ASSERT_FALSE(trace.empty());
    ASSERT_EQ(trace.back(), '\n');
    const std::string lastLine = trace.substr(trace.rfind('\n', trace.size() - 2) + 1);
    EXPECT_EQ(nlohmann::json::parse(lastLine, nullptr, false).value("frame", int64_t{-1}), dump["frame"]);
    // The store was closed (its journal folded in) and holds the total of the last finished round.
    EXPECT_FALSE(std::filesystem::exists(store + "-wal")) << signal;
    const std::string out = Read(Path(tag + ".out"));
    ASSERT_NE(out.rfind("total "), std::string::npos) << "some rounds were played";
    const int lastRound = std::stoi(out.substr(out.rfind("total ") + 6));
    const int dumped = dump["prefs"]["ScoreTotal"].get<int>();
    EXPECT_GE(dumped, lastRound);
    eng::Log log;
    log.SetEcho(false);
    EXPECT_EQ(eng::PreferencesStore::Open(store, log)->GetInt("ScoreTotal"), dumped);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  }
}

TEST_F(RobustRun, ASignalToAWindowClosesItLikeTheUser) {
  // SDL turns the signal into a quit event: the run ends as if the window was closed.
  const int status = RunUntilSignal(
      "--quiet --prefs " + Path("w.sqlite") + " --dump " + Path("w.json") + " --trace " + Path("w.trace"), SIGTERM,
      Path("w.out"), Path("w.trace"));
  if (status == 1 && Read(Path("w.trace")).empty()) GTEST_SKIP() << "no window could be opened here";
  ASSERT_EQ(status, 0);
  const nlohmann::json dump = nlohmann::json::parse(Read(Path("w.json")), nullptr, false);
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_GT(dump.value("frame", int64_t{0}), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("w.sqlite-wal")));
}

}  // namespace
