/*
 * SetUp empties and creates a folder named after the process and the test, Exec runs the program
 * through the shell with its output sent to files there, and TearDown removes it. Runs within one
 * test share the folder, so a later one can read what an earlier one left.
 */
#pragma once
// Runs the real executable in a private folder and collects its status and output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace apptest {

struct RunResult {
  int status = -1;  // exit status; 128 + n when killed by signal n
  std::string out;
  std::string err;
};

class RunFixture : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("hoplark-run-" + std::to_string(::getpid()) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // `prefix` goes before the program (environment, `timeout`, ...).
  RunResult Exec(const std::string& args, const std::string& prefix = "") const {
    const std::string out = Path("stdout"), err = Path("stderr");
    // The shell splits `args`, so one string can carry several options; special characters need
    // quoting by the caller.
    const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + prefix + " " + HOPLARK_BINARY + " " +
                            args + " >" + out + " 2>" + err;
    RunResult r;
    const int raw = std::system(cmd.c_str());
    // A shell whose program died of signal 11 exits with 139 itself, and the second branch gives
    // the same number when the shell is killed.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = Read(out);
    r.err = Read(err);
    return r;
  }
  // A file that can't be opened reads as empty text.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  std::filesystem::path dir_;
};

}  // namespace apptest
