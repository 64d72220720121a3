#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/RunFixture.h"

namespace {

using apptest::RunResult;

class ReplayRunTest : public apptest::RunFixture {
 protected:
  // The dump without what comes from outside the game's state (the store file's own log lines,
  // the local scores database's answers, the GPU's work).
  nlohmann::json GameState(const std::string& file) const {
    nlohmann::json j = nlohmann::json::parse(Read(Path(file)));
    j.erase("log");
    j.erase("services");
    j.erase("prefs");
    // What the GPU did with the blur (a window draws, headless does not) is no game state.
    if (j.contains("world")) j["world"].erase("blur");
    return j;
  }
  // Names the parts that differ rather than printing both dumps whole.
  void ExpectSameState(const std::string& a, const std::string& b) const {
    const nlohmann::json x = GameState(a), y = GameState(b);
    for (const auto& [key, value] : x.items()) EXPECT_EQ(value, y.value(key, nlohmann::json())) << key;
    EXPECT_EQ(x.size(), y.size());
  }
};

TEST_F(ReplayRunTest, ARecordedBestRoundPlaysBackToTheSameStateAndScore) {
  // Each run starts from a fresh store of its own.
  int stores = 0;
  const auto play = [&] {
    return "--headless --quiet --seed 9 --autoplay random --prefs " + Path("p" + std::to_string(++stores) + ".sqlite") +
           " ";
  };
  const RunResult rec = Exec(play() + "--rounds 3 --record " + Path("best.txt"));
  ASSERT_EQ(rec.status, 0) << rec.err;
  const std::string text = Read(Path("best.txt"));
  ASSERT_EQ(text.rfind("hoplark-replay 1\n", 0), 0u) << text.substr(0, 100);
  const auto at = [&](const std::string& key) {
    const size_t p = text.find("\n" + key + " ");
    return std::stoll(text.substr(p + key.size() + 2));
  };
  const int64_t frames = at("frames"), claimed = at("score");

  // The same run stopped at the replay's last frame is in the state the replay reaches.
  ASSERT_EQ(Exec(play() + "--frames " + std::to_string(frames) + " --dump " + Path("live.json")).status, 0);
  const RunResult replay = Exec("--headless --quiet --replay " + Path("best.txt") + " --dump " + Path("replay.json"));
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(replay.out, std::to_string(claimed) + "\n");
  ExpectSameState("replay.json", "live.json");

  // The compact form, from the same run, plays the same.
  ASSERT_EQ(Exec(play() + "--rounds 3 --record " + Path("best.bin")).status, 0);
  EXPECT_LT(Read(Path("best.bin")).size(), text.size());
  const RunResult binary = Exec("--headless --quiet --replay " + Path("best.bin"));
  EXPECT_EQ(binary.status, 0) << binary.err;
  EXPECT_EQ(binary.out, replay.out);

  // A claim edited by hand reaches what it reaches, and says so in its status.
  std::string forged = text;
  const size_t p = forged.find("\nscore ");
  forged.replace(p, forged.find('\n', p + 1) - p, "\nscore " + std::to_string(claimed + 5));
  Write("forged.txt", forged);
  const RunResult bad = Exec("--headless --quiet --replay " + Path("forged.txt"));
  EXPECT_EQ(bad.status, 3);
  EXPECT_EQ(bad.out, std::to_string(claimed) + "\n");
  EXPECT_NE(bad.err.find("not the " + std::to_string(claimed + 5) + " it claims"), std::string::npos) << bad.err;
}

TEST_F(ReplayRunTest, AWindowedRunWithItsRealFrameStepsPlaysBackHeadlessToTheSameState) {
  Write("taps.txt", "30 tap\n70 tap\n110 tap\n150 tap\n190 tap\n230 tap\n300 quit\n");
  const RunResult live = Exec("--quiet --size 540x960 --prefs " + Path("w.sqlite") + " --script " + Path("taps.txt") +
                              " --record " + Path("window.txt") + " --dump " + Path("window.json"));
  if (live.status == 1 && live.err.find("no window") != std::string::npos) GTEST_SKIP() << live.err;
  ASSERT_EQ(live.status, 0) << live.err;
  EXPECT_NE(Read(Path("window.txt")).find("\nframes 301\n"), std::string::npos);
  const RunResult replay = Exec("--headless --quiet --replay " + Path("window.txt") + " --dump " + Path("replay.json"));
  EXPECT_EQ(replay.status, 0) << replay.err;
  ExpectSameState("replay.json", "window.json");
}

TEST_F(ReplayRunTest, BadReplaysAndClashingOptionsStopBeforeTheFirstFrame) {
  Write("junk.txt", "hoplark-replay 1\nscore x\n");
  Write("script.txt", "0 tap\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--headless --replay " + Path("junk.txt"), "replay:2: bad value for score"},
      {"--headless --replay " + Path("missing.bin"), "cannot read replay"},
      {"--headless --replay " + Path("junk.txt") + " --script " + Path("script.txt"), "takes no --script"},
      {"--headless --replay " + Path("junk.txt") + " --player bob", "takes no --script, --autoplay or --player"},
      {"--headless --player 'a b'", "--player takes 1 to 64"},
      {"--headless --record", "--record needs a value"},
  };
  for (const auto& [args, message] : cases) {
    const RunResult r = Exec(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(message), std::string::npos) << args << "\nstderr: " << r.err;
  }
}

TEST_F(ReplayRunTest, ThePlayerIdIsKeptAndNoIdPlaysAsBefore) {
  const std::string play = "--headless --quiet --seed 4 --autoplay perfect --rounds 1 --prefs ";
  ASSERT_EQ(Exec(play + Path("a.sqlite") + " --dump " + Path("plain.json")).status, 0);
  ASSERT_EQ(Exec(play + Path("b.sqlite") + " --record " + Path("none.txt") + " --dump " + Path("recorded.json")).status,
            0);
  // Recording changes nothing of the run.
  ExpectSameState("plain.json", "recorded.json");
  EXPECT_NE(Read(Path("none.txt")).find("\nplayer \"\"\n"), std::string::npos);
  ASSERT_EQ(Exec(play + Path("c.sqlite") + " --player p-17 --record " + Path("p17.txt")).status, 0);
  EXPECT_NE(Read(Path("p17.txt")).find("\nplayer p-17\n"), std::string::npos);
  EXPECT_EQ(Exec("--headless --quiet --replay " + Path("p17.txt")).status, 0);
}

}  // namespace
