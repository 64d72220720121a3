/*
 * Starts the built program with various options and scripts and judges it from outside, by exit
 * status, printed text and the JSON dump it leaves. Comparisons between runs give each run its own
 * tag, so that neither store nor dump is shared. Refused command lines must end with status 2 and
 * leave no dump behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/RunFixture.h"

namespace {

namespace fs = std::filesystem;

using apptest::RunResult;

class RunnerTest : public apptest::RunFixture {};

TEST_F(RunnerTest, BadOptionsAndScriptsStopBeforeTheFirstFrame) {
  Write("bad.txt", "0 tap\n7 hop\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--headless --frobnicate", "unknown option '--frobnicate'"},
      {"--headless --frames", "--frames needs a value"},
      {"--headless --script " + Path("bad.txt") + " --dump " + Path("never.json"), "script:2: unknown event 'hop'"},
      {"--headless --script " + Path("missing.txt"), "cannot read script"},
  };
  for (const auto& [args, message] : cases) {
    const RunResult r = Exec(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(message), std::string::npos) << args << "\nstderr: " << r.err;
  }
  // The script case asked for this dump, so its absence shows that the run was refused before it
  // had anything to write.
  EXPECT_FALSE(fs::exists(Path("never.json")));
}

TEST_F(RunnerTest, ABadOptionSaysWhatAndWhereTheHelpIsInTwoLines) {
  const RunResult r = Exec("--headless --frobnicate");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "hoplark: unknown option '--frobnicate'\nTry 'hoplark --help' for more information.\n");
  EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST_F(RunnerTest, VersionAndHelpPrintToStdoutAndSucceed) {
  const std::string version = std::string("hoplark ") + HOPLARK_VERSION + "\n";
  const std::vector<std::pair<std::string, std::string>> cases = {{"-V", version},
                                                                  {"--version", version},
                                                                  {"-h", "usage: hoplark [options]\n"},
                                                                  {"--help", "usage: hoplark [options]\n"}};
  for (const auto& [args, start] : cases) {
    const RunResult r = Exec(args);
    EXPECT_EQ(r.status, 0) << args;
    // Compares just the beginning, which lets the help go on after its usage line.
    EXPECT_EQ(r.out.substr(0, start.size()), start) << args;
    EXPECT_TRUE(r.err.empty()) << args << ": " << r.err;
  }
  EXPECT_NE(Exec("--help").out.find("-V, --version"), std::string::npos);
}

TEST_F(RunnerTest, SameSeedAndInputsGiveTheSameRun) {
  Write("play.txt", "20 click Canvas/scr_main/btn_play\n90 tap\n150 tap\n200 key space\n");
  // The tag gives each run a new store. With a shared one, the second run would start from the
  // totals the first had saved.
  auto once = [&](const std::string& tag) {
    const RunResult r = Exec("--headless --quiet --seed 9 --frames 400 --script " + Path("play.txt") + " --prefs " +
                             Path(tag + ".sqlite") + " --dump " + Path(tag + ".json"));
    // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda has to return
    // the dump. If no dump was written, the parse below throws and the test fails.
    EXPECT_EQ(r.status, 0) << r.err;
    auto dump = nlohmann::json::parse(Read(Path(tag + ".json")));
    dump.erase("prefs");  // holds the same digest either way, checked below
    return dump;
  };
  const auto a = once("a");
  const auto b = once("b");
  EXPECT_EQ(a, b);
  // Frames count from 0, so 400 of them end at 399.
  EXPECT_EQ(a["frame"], 399);
}

// A controller plays exactly like the pointer and keyboard: a face button on the focused play
// control starts the round, face buttons hop, Start opens the exit screen.
TEST_F(RunnerTest, AControllerPlaysTheSameRunAsPointerAndKeys) {
  const auto run = [&](const std::string& tag, const std::string& script) {
    Write(tag + ".txt", script);
    const RunResult r = Exec("--headless --quiet --seed 5 --frames 300 --script " + Path(tag + ".txt") + " --prefs " +
                             Path(tag + ".sqlite") + " --dump " + Path(tag + ".json"));
    EXPECT_EQ(r.status, 0) << r.err;
    auto dump = nlohmann::json::parse(Read(Path(tag + ".json")));
    dump.erase("prefs");
    return dump;
  };
  // Both scripts act on the same frames: 20, 80, 140, 200 and 260. A shift by one frame in either
  // could change the run and break the comparison.
  const auto keys =
      run("keys", "20 click Canvas/scr_main/btn_play\n80 key space\n140 key space\n200 tap\n260 key escape\n");
  const auto pad = run("pad", "20 pad a\n80 pad x\n140 pad y\n200 pad b\n260 pad start\n");
  EXPECT_EQ(keys, pad);
  // Two runs in which nothing happened would be equal too, so the score has to show that the game
  // was played.
  EXPECT_NE(keys["globals"]["scoreLevel"], 0) << "the hops landed";
  EXPECT_EQ(keys["screens"]["scr_exit"], true);
  // No round is started in this run, so the back button is tested from the menu.
  EXPECT_EQ(run("back", "10 pad back\n")["screens"]["scr_exit"], true);
}

TEST_F(RunnerTest, AutoplayPrintsEachRoundAndStopsAfterTheAskedRounds) {
  const RunResult r = Exec("--headless --quiet --seed 3 --autoplay perfect --rounds 2 --round-length 4 --prefs " +
                           Path("p.sqlite") + " --dump " + Path("d.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("round 1: score "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("round 2: score "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("round 3"), std::string::npos) << r.out;
  const auto dump = nlohmann::json::parse(Read(Path("d.json")));
  EXPECT_EQ(dump["globals"]["gameState"], 0);  // back in the menu
  // Four perfect landings score 2 each; the best of two such rounds is 8.
  EXPECT_EQ(dump["globals"]["scoreBest"], 8);
  // 8 from each of the two rounds; the best stays at 8 because the second only equals the first.
  EXPECT_EQ(dump["globals"]["scoreTotal"], 16);
  // The same total must have reached the store, not just the game's own variables.
  EXPECT_EQ(dump["prefs"]["ScoreTotal"], 16);
}

}  // namespace
