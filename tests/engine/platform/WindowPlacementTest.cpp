#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/WindowPlacement.h"
#include "engine/scene/Log.h"

namespace {

namespace fs = std::filesystem;

class WindowPlacementFile : public ::testing::Test {
 protected:
  void SetUp() override {
    log.SetEcho(false);
    dir_ = fs::temp_directory_path() / ("hoplark-placement-" + std::to_string(::getpid()));
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path() const { return (dir_ / "sub" / "window.cfg").string(); }
  void Write(const std::string& text) const {
    fs::create_directories(dir_ / "sub");
    std::ofstream(Path()) << text;
  }

  eng::Log log;
  fs::path dir_;
};

TEST_F(WindowPlacementFile, SavedPlaceReadsBackTheSameAndMakesItsFolder) {
  const eng::WindowPlacement placed{-120, 45, 700, 1100};
  ASSERT_TRUE(eng::SaveWindowPlacement(Path(), placed, log));
  const auto back = eng::LoadWindowPlacement(Path(), log);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, placed);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(WindowPlacementFile, AMissingFileIsQuietlyNoPlace) {
  EXPECT_FALSE(eng::LoadWindowPlacement(Path(), log));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(WindowPlacementFile, ABadFileIsIgnoredWithOneWarning) {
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
