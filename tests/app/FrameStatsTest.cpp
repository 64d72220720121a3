// [App][WindowHost] --max-fps and --frame-stats of a windowed run (offscreen video driver).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "tests/app/RunFixture.h"

namespace {

TEST(FrameOptions, MaxFpsAndFrameStatsAreRead) {
  std::string error;
  auto o = app::ParseOptions({"--max-fps", "0", "--frame-stats", "f.txt"}, error);
  ASSERT_TRUE(o) << error;
  // 0 is a given value, distinct from the empty optional checked further down for a missing
  // option.
  EXPECT_EQ(o->maxFps.value(), 0);
  EXPECT_EQ(o->frameStatsPath, "f.txt");
  o = app::ParseOptions({"--max-fps", "144"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->maxFps.value(), 144);
  o = app::ParseOptions({}, error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->maxFps.has_value()) << "without the option the game's own rate rules";
  EXPECT_TRUE(o->frameStatsPath.empty());

  // Negative, non-numeric, fractional and missing rates are refused, as is an empty path. The
  // error must name the option at fault.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--max-fps", "-1"},
                                              {"--max-fps", "sixty"},
                                              {"--max-fps", "60.5"},
                                              {"--max-fps"},
                                              {"--frame-stats", ""}}) {
    EXPECT_FALSE(app::ParseOptions(bad, error)) << bad[0];
    EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
  }
}

class FrameStatsRun : public apptest::RunFixture {
 protected:
  // Runs the real executable in a window on a private store.
  apptest::RunResult Run(const std::string& args) const {
    // The private store keeps the run from reading or changing the settings of whoever runs the
    // tests.
    return Exec("--quiet --prefs " + Path("prefs.sqlite") + " " + args);
  }
};

TEST_F(FrameStatsRun, OneLinePerPresentedFrameWithSaneTimings) {
  const std::string stats = Path("frames.txt");
  const apptest::RunResult r = Run("--max-fps 0 --frames 8 --size 90x160 --frame-stats " + stats);
  // Only this status together with this message means that the machine has no display to offer;
  // other failures fall through to the ASSERT.
  if (r.status == 1 && r.err.find("no window") != std::string::npos) GTEST_SKIP() << "no window could be opened here";
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(Read(stats));
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "frame period_ms cpu_ms present_ms");
  long long frame = 0, expected = 0;
  double period = 0, cpu = 0, present = 0;
  while (in >> frame >> period >> cpu >> present) {
    // Frame numbers must start at 0 and rise by one, so a lost or repeated line fails here.
    EXPECT_EQ(frame, expected++);
    EXPECT_GT(period, 0.0);
    EXPECT_GE(cpu, 0.0);
    EXPECT_GT(present, 0.0);
    EXPECT_LE(present, period + 0.01) << "the frame's work lies within its period";
  }
  // A word that is not a number also ends the loop, but leaves the stream short of its end.
  EXPECT_TRUE(in.eof()) << "every line has four numbers";
  // Eight frames give seven lines, numbered 0 to 6.
  EXPECT_EQ(expected, 7) << "each frame but the last is followed by a pump that records it";
}

TEST_F(FrameStatsRun, AnUnwritableStatsFileStopsBeforeTheFirstFrame) {
  // The folder "missing" is not there, so the file cannot be created.
  const apptest::RunResult r = Run("--frames 3 --size 90x160 --frame-stats " + Path("missing/f.txt"));
  if (r.status == 1 && r.err.find("no window") != std::string::npos) GTEST_SKIP() << "no window could be opened here";
  // Status 2 keeps this error apart from status 1, which the line above accepts for a missing
  // window.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write frame stats"), std::string::npos) << r.err;
}

}  // namespace
