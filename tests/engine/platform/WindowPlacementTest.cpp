/*
 * Tests saving, loading and fitting a window's place. The fixture's tests work on real files under
 * a per-process folder and read the fixture's log to tell a quiet outcome from a warned one. The
 * fitting test needs no files: it compares rectangles before and after. Calls that might block on
 * a FIFO run on a worker thread, so that a hang becomes a failed check.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "engine/platform/WindowPlacement.h"
#include "engine/scene/Log.h"

namespace {

namespace fs = std::filesystem;

class WindowPlacementFile : public ::testing::Test {
 protected:
  void SetUp() override {
    log.SetEcho(false);
    // Only the path is made here, not the folder, so the first save has to create both missing
    // levels itself.
    dir_ = fs::temp_directory_path() / ("hoplark-placement-" + std::to_string(::getpid()));
  }
  // remove_all does not fail on a missing folder, so tests that write nothing can end here too.
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path() const { return (dir_ / "sub" / "window.cfg").string(); }
  void Write(const std::string& text) const {
    fs::create_directories(dir_ / "sub");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next load.
    std::ofstream(Path()) << text;
  }

  eng::Log log;
  fs::path dir_;
};

TEST_F(WindowPlacementFile, SavedPlaceReadsBackTheSameAndMakesItsFolder) {
  // The second round saves over the first one's file, so replacing is covered as well as creating.
  // The negative x is a valid place and must survive the trip.
  for (const eng::WindowPlacement& placed :
       {eng::WindowPlacement{-120, 45, 700, 1100, false}, eng::WindowPlacement{10, 20, 300, 400, true}}) {
    ASSERT_TRUE(eng::SaveWindowPlacement(Path(), placed, log));
    const auto back = eng::LoadWindowPlacement(Path(), log);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, placed);
  }
  EXPECT_TRUE(log.Lines().empty());
  // Replaced through a temporary file that does not stay behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "sub"), fs::directory_iterator()), 1);
}

TEST_F(WindowPlacementFile, AFileFromBeforeFullscreenWasKeptOpensWindowed) {
  // A missing fullscreen line reads as false, whereas a missing height makes the whole file
  // invalid, as the bad-file table shows.
  Write("x=1\ny=2\nwidth=300\nheight=400\n");
  const auto back = eng::LoadWindowPlacement(Path(), log);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (eng::WindowPlacement{1, 2, 300, 400, false}));
}

TEST_F(WindowPlacementFile, ALinkOrFifoInItsPlaceIsLeftAloneAndNothingHangs) {
  fs::create_directories(dir_ / "sub");
  const fs::path target = dir_ / "elsewhere.txt";
  { std::ofstream(target) << "precious\n"; }
  fs::create_symlink(target, Path());
  EXPECT_FALSE(eng::SaveWindowPlacement(Path(), {}, log));
  EXPECT_TRUE(fs::is_symlink(Path()));
  std::stringstream kept;
  kept << std::ifstream(target).rdbuf();
  EXPECT_EQ(kept.str(), "precious\n") << "the link's target is never written";
  // Exactly one line exists at this point, from the refused save. Later calls add more, which is
  // why the final check looks at the last line instead.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("is a link"), std::string::npos) << log.Lines()[0].text;

  fs::remove(Path());
  ASSERT_EQ(::mkfifo(Path().c_str(), 0600), 0);
  // A save that blocks on the FIFO waiting for a reader would hang the game's close.
  std::packaged_task<bool()> save([&] { return eng::SaveWindowPlacement(Path(), {}, log); });
  // The future has to be taken before the task is moved into the thread.
  std::future<bool> saved = save.get_future();
  std::thread worker(std::move(save));
  // Recorded before the blocked call is released, so a call that finishes only after being freed
  // still counts as having hung.
  const bool prompt = saved.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!prompt) ::close(::open(Path().c_str(), O_RDONLY | O_NONBLOCK));  // let the blocked writer go
  worker.join();
  EXPECT_TRUE(prompt) << "saving onto a FIFO waited for a reader";
  EXPECT_FALSE(saved.get());
  EXPECT_TRUE(fs::is_fifo(Path()));
  // Reading it back does not wait either, and says why it is ignored.
  std::packaged_task<bool()> load([&] { return eng::LoadWindowPlacement(Path(), log).has_value(); });
  std::future<bool> loaded = load.get_future();
  std::thread reader(std::move(load));
  const bool promptLoad = loaded.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  // Opening the write end frees a load stuck opening the FIFO, so that join can return. With no
  // reader there, O_NONBLOCK makes the open fail instead of waiting.
  if (!promptLoad) ::close(::open(Path().c_str(), O_WRONLY | O_NONBLOCK));
  reader.join();
  EXPECT_TRUE(promptLoad);
  EXPECT_FALSE(loaded.get());
  EXPECT_NE(log.Lines().back().text.find("not a regular file"), std::string::npos) << log.Lines().back().text;
}

// A window too big for the area is scaled by one factor for both sides, then shifted inside. Too
// tall: 1080 / 1920 = 0.5625, and 540 * 0.5625 = 303.75 is cut to 303. Sticking out: x becomes
// 1920 - 540 = 1380 and y 1080 - 960 = 120. The sliver would shrink to about 1 pixel wide, so the
// minimum of 16 wins over its shape.
TEST(WindowPlacementFit, ShrinksKeepingItsShapeAndMovesInside) {
  const eng::DisplayArea area{0, 0, 1920, 1080};
  const struct {
    const char* name;
    eng::WindowPlacement in, out;
  } cases[] = {
      {"fits: unchanged", {100, 50, 540, 960}, {100, 50, 540, 960}},
      {"huge square", {0, 0, 16384, 16384}, {0, 0, 1080, 1080}},
      {"too tall", {200, 0, 540, 1920}, {200, 0, 303, 1080}},
      {"too wide", {0, 0, 3840, 1000}, {0, 0, 1920, 500}},
      {"sticks out right and below", {1700, 900, 540, 960}, {1380, 120, 540, 960}},
      {"left of the area", {-300, 10, 540, 960}, {0, 10, 540, 960}},
      {"thin sliver stays 16 wide", {0, 0, 16, 16384}, {0, 0, 16, 1080}},
      {"fullscreen flag kept", {0, 0, 4000, 4000, true}, {0, 0, 1080, 1080, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::FitToDisplay(c.in, area), c.out) << c.name;
  // Halving 2560 x 2048 fills this area exactly, so the only possible position is the area's own
  // corner, negative y included.
  const eng::DisplayArea second{1920, -200, 1280, 1024};  // a display right of the first, higher up
  EXPECT_EQ(eng::FitToDisplay({1800, -400, 2560, 2048}, second), (eng::WindowPlacement{1920, -200, 1280, 1024}));
  EXPECT_EQ(eng::FitToDisplay({5, 6, 20000, 7}, {}), (eng::WindowPlacement{5, 6, 20000, 7})) << "no area known";
}

TEST_F(WindowPlacementFile, AMissingFileIsQuietlyNoPlace) {
  // Not even the folder exists here, and still nothing is logged, unlike for a file that is
  // present but bad.
  EXPECT_FALSE(eng::LoadWindowPlacement(Path(), log));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(WindowPlacementFile, ABadFileIsIgnoredWithOneWarning) {
  // The text is a std::string so that the binary case can hold a leading zero byte; its explicit
  // length of 5 keeps the constructor from stopping there.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"missing height", "x=1\ny=2\nwidth=300\n"},
      {"not a number", "x=1\ny=2\nwidth=wide\nheight=400\n"},
      {"unknown key", "x=1\ny=2\nwidth=300\nheight=400\ndepth=3\n"},
      {"too small", "x=1\ny=2\nwidth=3\nheight=400\n"},
      {"too large", "x=1\ny=2\nwidth=300\nheight=99999\n"},
      {"far off", "x=1\ny=-500000\nwidth=300\nheight=400\n"},
      {"overflowing number", "x=99999999999999999999\ny=2\nwidth=300\nheight=400\n"},
      {"binary junk", std::string("\0\xff\xfe=\x01", 5)},
      {"huge", std::string(100000, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh log for each case makes the count of one belong to that case alone; echo must then
    // be switched off again.
    log = eng::Log();
    log.SetEcho(false);
    Write(c.text);
    EXPECT_FALSE(eng::LoadWindowPlacement(Path(), log));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Warning);
  }
}

TEST_F(WindowPlacementFile, AnUnwritablePlaceFailsWithAWarning) {
  Write("");
  fs::create_directories(Path() + ".d");
  EXPECT_FALSE(eng::SaveWindowPlacement(Path() + ".d", {}, log));  // a folder stands where the file should go
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
