// Whole-file reads that refuse anything but a regular file of a sane size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/RegularFile.h"

namespace {

namespace fs = std::filesystem;

// Puts one file of each kind into a folder of its own and reads them through eng::ReadRegularFile,
// checking the result, the bytes, and the reason given for a refusal. SetUp makes the folder
// before a test and TearDown removes it with all it holds, so the tests name their files through
// Path and start from nothing.
class RegularFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("hoplark-regular-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(RegularFileTest, ReadsRegularFilesWholeAndRefusesEverythingElse) {
  // The explicit length matters: without it the string would end at the zero byte and hold only
  // "a".
  std::ofstream(Path("plain"), std::ios::binary) << std::string("a\0b", 3);
  std::ofstream(Path("empty"), std::ios::binary);
  std::ofstream(Path("exact"), std::ios::binary) << std::string(100, 'x');
  std::ofstream(Path("over"), std::ios::binary) << std::string(101, 'x');
  fs::create_symlink(Path("plain"), Path("link"));
  fs::create_symlink("/dev/zero", Path("zero"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directories(Path("folder"));

  struct Case {
    const char* name;
    bool ok;
    std::string content;  // when ok; else a part of the reason
  };
  const Case cases[] = {
      {"plain", true, std::string("a\0b", 3)},  {"empty", true, ""},
      {"exact", true, std::string(100, 'x')},   {"link", true, std::string("a\0b", 3)},
      {"over", false, "larger than 100 bytes"}, {"zero", false, "not a regular file"},
      {"fifo", false, "not a regular file"},  // returns at once, with no writer
      {"folder", false, "is a folder"},         {"missing", false, "No such file"},
  };
  for (const Case& c : cases) {
    // Starts non-empty, so a refusal has to clear it and the empty file has to replace it.
    std::string out = "stale", why;
    const bool ok = eng::ReadRegularFile(Path(c.name), out, why, 100);
    EXPECT_EQ(ok, c.ok) << c.name << ": " << why;
    if (c.ok) {
      EXPECT_EQ(out, c.content) << c.name;
    } else {
      EXPECT_TRUE(out.empty()) << c.name;
      EXPECT_NE(why.find(c.content), std::string::npos) << c.name << ": " << why;
    }
  }
}

TEST_F(RegularFileTest, TheDefaultLimitIsSixteenMegabytes) {
  std::string out, why;
  std::ofstream(Path("big"), std::ios::binary) << std::string(eng::kMaxReadBytes + 1, 'x');
  EXPECT_FALSE(eng::ReadRegularFile(Path("big"), out, why));
  EXPECT_EQ(why, "is larger than 16 MB");
  // One byte less brings the same file to the limit itself, which is still accepted, as 100 bytes
  // are above where 101 are not.
  fs::resize_file(Path("big"), eng::kMaxReadBytes);
  EXPECT_TRUE(eng::ReadRegularFile(Path("big"), out, why)) << why;
  EXPECT_EQ(out.size(), eng::kMaxReadBytes);
}

}  // namespace
