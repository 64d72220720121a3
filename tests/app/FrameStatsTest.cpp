// [App][WindowHost] --max-fps and --frame-stats of a windowed run (offscreen video driver).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

namespace fs = std::filesystem;

TEST(FrameOptions, MaxFpsAndFrameStatsAreRead) {
  std::string error;
  auto o = app::ParseOptions({"--max-fps", "0", "--frame-stats", "f.txt"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->maxFps.value(), 0);
  EXPECT_EQ(o->frameStatsPath, "f.txt");
  o = app::ParseOptions({"--max-fps", "144"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->maxFps.value(), 144);
  o = app::ParseOptions({}, error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->maxFps.has_value()) << "without the option the game's own rate rules";
  EXPECT_TRUE(o->frameStatsPath.empty());

  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--max-fps", "-1"},
                                              {"--max-fps", "sixty"},
                                              {"--max-fps", "60.5"},
                                              {"--max-fps"},
                                              {"--frame-stats", ""}}) {
    EXPECT_FALSE(app::ParseOptions(bad, error)) << bad[0];
    EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
  }
}

class FrameStatsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hoplark-framestats-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs the real executable in a window; returns its exit status.
  int Exec(const std::string& args) {
    const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ") + HOPLARK_BINARY +
                            " --quiet --prefs " + (dir_ / "prefs.sqlite").string() + " " + args + " >" +
                            (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(FrameStatsRun, OneLinePerPresentedFrameWithSaneTimings) {
  const std::string stats = (dir_ / "frames.txt").string();
  const int status = Exec("--max-fps 0 --frames 8 --size 90x160 --frame-stats " + stats);
  if (status == 1 && Read("err").find("no window") != std::string::npos)
    GTEST_SKIP() << "no window could be opened here";
  ASSERT_EQ(status, 0) << Read("err");
  std::istringstream in(Read("frames.txt"));
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "frame period_ms cpu_ms present_ms");
  long long frame = 0, expected = 0;
  double period = 0, cpu = 0, present = 0;
  while (in >> frame >> period >> cpu >> present) {
    EXPECT_EQ(frame, expected++);
    EXPECT_GT(period, 0.0);
    EXPECT_GE(cpu, 0.0);
    EXPECT_GT(present, 0.0);
    EXPECT_LE(present, period + 0.01) << "the frame's work lies within its period";
  }
  EXPECT_TRUE(in.eof()) << "every line has four numbers";
  EXPECT_EQ(expected, 7) << "each frame but the last is followed by a pump that records it";
}

TEST_F(FrameStatsRun, AnUnwritableStatsFileStopsBeforeTheFirstFrame) {
  const int status = Exec("--frames 3 --size 90x160 --frame-stats " + (dir_ / "missing" / "f.txt").string());
  if (status == 1 && Read("err").find("no window") != std::string::npos)
    GTEST_SKIP() << "no window could be opened here";
  EXPECT_EQ(status, 2);
  EXPECT_NE(Read("err").find("cannot write frame stats"), std::string::npos) << Read("err");
}

}  // namespace
