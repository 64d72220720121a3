// Asset paths that name no regular file (a FIFO without a writer, a device, a folder, a file far
// too big), and a guard that turns a read blocking on the FIFO into a failure instead of a hang.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace testfiles {

struct NonRegular {
  std::string path;
  const char* reason;  // a part of the warning
};

class NonRegularFiles {
 public:
  // oversizedBytes: a size just past the reader's limit (made sparse, so it costs no disk).
  NonRegularFiles(const std::string& tag, std::uintmax_t oversizedBytes)
      : dir_(std::filesystem::temp_directory_path() / ("hoplark-" + tag + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "folder");
    fifo_ = (dir_ / "fifo").string();
    EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    const std::string big = (dir_ / "big").string();
    { std::ofstream touch(big); }
    std::filesystem::resize_file(big, oversizedBytes);
    cases_ = {{fifo_, "not a regular file"},
              {"/dev/zero", "not a regular file"},
              {(dir_ / "folder").string(), "is a folder"},
              {big, "is larger than"}};
  }
  ~NonRegularFiles() { std::filesystem::remove_all(dir_); }
  const std::vector<NonRegular>& cases() const { return cases_; }

  // Runs load on its own thread; false when it was still running after a few seconds (then the
  // FIFO gets a writer so that the blocked read ends and the thread can be joined).
  bool ReturnsPromptly(const std::function<void()>& load) const {
    std::packaged_task<void()> task(load);
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    const bool prompt = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!prompt) {
      const int writer = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    worker.join();
    return prompt;
  }

 private:
  std::filesystem::path dir_;
  std::string fifo_;
  std::vector<NonRegular> cases_;
};

}  // namespace testfiles
