// Two copies of the real game on one data folder. Copy B starts, then copy A plays a whole round
// with a new best, then B ends its own round: the next launch must keep everything both saved.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tests/app/RunFixture.h"

namespace {

// The numbers of every "round N: score S, best B, total T" line a run printed.
struct Rounds {
  int score = 0;  // sum of the round scores
  int lastTotal = 0;
};
Rounds ParseRounds(const std::string& out) {
  Rounds r;
  static const std::regex line(R"(round \d+: score (\d+), best \d+, total (\d+))");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
    r.score += std::stoi((*it)[1]);
    r.lastTotal = std::stoi((*it)[2]);
  }
  return r;
}

class TwoCopies : public apptest::RunFixture {};

TEST_F(TwoCopies, ACopyLeftOpenNeverOverwritesWhatTheOtherSaved) {
  const std::string store = Path("prefs.sqlite");
  const apptest::RunResult first =
      Exec("--headless --quiet --autoplay perfect --round-length 2 --rounds 1 --prefs " + store);
  ASSERT_EQ(first.status, 0) << first.err;
  const Rounds before = ParseRounds(first.out);
  ASSERT_GT(before.score, 0);

  // Copy B writes its trace into a pipe that this test reads: B cannot run more than a few frames
  // ahead of what has been read, so it is held in its round while A plays.
  const std::string pipePath = Path("b.trace");
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  // Read and write, so that opening never waits for B and B's exit is seen by waitpid alone.
  const int pipeFd = open(pipePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(pipeFd, 0);
  const std::string bCommand = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + HOPLARK_BINARY +
                               " --headless --quiet --autoplay good --round-length 1 --rounds 1 --prefs " + store +
                               " --trace " + pipePath + " >" + Path("b.out") + " 2>" + Path("b.err");
  const pid_t b = fork();
  ASSERT_GE(b, 0);
  if (b == 0) {
    execl("/bin/sh", "sh", "-c", bCommand.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Reads what B has written so far; with `untilRound`, until a trace line shows a round running.
  std::string seen;
  int bStatus = -1;
  auto readB = [&](bool untilRound) {
    char buffer[65536];
    for (int waited = 0; waited < 600; ++waited) {
      pollfd p{pipeFd, POLLIN, 0};
      poll(&p, 1, 100);
      ssize_t n = 0;
      while ((n = read(pipeFd, buffer, sizeof buffer)) > 0) seen.append(buffer, static_cast<size_t>(n));
      if (untilRound && seen.find("\"gameState\":1") != std::string::npos) return true;
      int raw = 0;
      if (waitpid(b, &raw, WNOHANG) == b) {
        bStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        while ((n = read(pipeFd, buffer, sizeof buffer)) > 0) seen.append(buffer, static_cast<size_t>(n));
        return !untilRound;
      }
    }
    return false;
  };
  const bool bInRound = readB(true);
  if (!bInRound) {
    kill(b, SIGKILL);
    waitpid(b, nullptr, 0);
  }
  ASSERT_TRUE(bInRound) << "copy B never started its round: " << Read(Path("b.err"));
  const std::string bBeforeA = seen;

  const apptest::RunResult a =
      Exec("--headless --quiet --autoplay perfect --round-length 6 --rounds 1 --prefs " + store);
  ASSERT_EQ(a.status, 0) << a.err;
  const Rounds aRounds = ParseRounds(a.out);

  ASSERT_TRUE(readB(false)) << "copy B did not end";
  close(pipeFd);
  ASSERT_EQ(bStatus, 0) << Read(Path("b.err"));
  EXPECT_EQ(bBeforeA.find("\"gameState\":3"), std::string::npos) << "B's round had not ended while A played";
  const Rounds bRounds = ParseRounds(Read(Path("b.out")));
  ASSERT_GT(aRounds.score, before.score) << "A's round is a new best";
  ASSERT_LT(bRounds.score, aRounds.score);

  const apptest::RunResult next =
      Exec("--headless --quiet --frames 1 --dump " + Path("next.json") + " --prefs " + store);
  ASSERT_EQ(next.status, 0) << next.err;
  const nlohmann::json dump = nlohmann::json::parse(Read(Path("next.json")));
  bool cool = false;
  for (const auto& line : dump["log"]) cool = cool || line.value("text", "") == "Init: Cool";
  EXPECT_TRUE(cool) << "the digest test passes: nothing was reset";
  EXPECT_EQ(dump["globals"]["scoreBest"], aRounds.score);
  EXPECT_EQ(dump["globals"]["scoreTotal"], before.score + aRounds.score + bRounds.score);
}

}  // namespace
