// Kills a writing process at seeded moments and checks what survives: every write acknowledged
// before the kill, and every group of writes either whole or absent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Md5.h"
#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"

extern char** environ;

namespace {

using eng::PreferencesStore;

constexpr const char* kPathVariable = "HOPLARK_CRASH_WRITER_PATH";
constexpr const char* kSeedVariable = "HOPLARK_CRASH_WRITER_SEED";
constexpr const char* kRunVariable = "HOPLARK_CRASH_WRITER_RUN";
constexpr int kReportFd = 3;  // where the writer reports each acknowledged write
constexpr int kGroupInts = 12;
constexpr int kExitUncleanOpen = 3;
constexpr int kExitCommitFailed = 4;

std::string GroupKey(int index) { return "group_" + std::to_string(index); }
// Written last in each group, as the game writes its progress digest.
const char* const kDigestKey = "group_digest";
std::string GroupDigest(int generation) { return eng::Md5Hex("generation " + std::to_string(generation)); }
std::string SingleKey(int run, int number) { return "single_" + std::to_string(run) + "_" + std::to_string(number); }

void Report(char kind, int number) {
  char line[32];
  const int size = std::snprintf(line, sizeof line, "%c %d\n", kind, number);
  for (int done = 0; done < size;) {
    const ssize_t written = write(kReportFd, line + done, static_cast<std::size_t>(size - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) _exit(0);  // nobody listens any more
    done += static_cast<int>(written);
  }
}

// The child: writes single values and groups until it is killed; reports each write once it returned.
[[noreturn]] void RunWriter(const char* path, std::uint64_t seed, int run) {
  eng::Log log;
  log.SetEcho(false);
  auto store = PreferencesStore::Open(path, log);
  if (!log.Lines().empty()) _exit(kExitUncleanOpen);
  std::mt19937_64 random(seed);
  int generation = store->GetInt(GroupKey(0));
  for (int single = 0;;) {
    if (random() % 3 == 0) {
      ++generation;
      auto group = store->BeginGroup();
      for (int i = 0; i < kGroupInts; ++i) store->SetInt(GroupKey(i), generation);
      store->SetText(kDigestKey, GroupDigest(generation));
      if (!group.Commit()) _exit(kExitCommitFailed);
      Report('G', generation);
    } else {
      ++single;
      store->SetInt(SingleKey(run, single), single);
      Report('S', single);
    }
  }
}

// The test re-runs its own program as the writer; this runs before main there, so the child never
// reaches the tests.
[[maybe_unused]] const bool kIsWriter = [] {
  const char* path = std::getenv(kPathVariable);
  if (!path) return false;
  RunWriter(path, std::strtoull(std::getenv(kSeedVariable), nullptr, 10), std::atoi(std::getenv(kRunVariable)));
}();

// What the writer reported before it died.
struct Acknowledged {
  int writes = 0;
  int lastGroup = 0;   // generation of the last group reported as committed
  int lastSingle = 0;  // number of the last single write reported
};

class PreferencesStoreCrashTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "prefs-crash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/prefs.sqlite";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Starts the writer, kills it once it has acknowledged killAfter writes (plus a short seeded
  // delay, so the kill lands anywhere in a write), and collects every acknowledgement it sent.
  Acknowledged WriteAndKill(int run, std::uint64_t seed, int killAfter, long delayMicros) {
    Acknowledged acknowledged;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe";
      return acknowledged;
    }
    std::vector<std::string> variables = {std::string(kPathVariable) + "=" + path_,
                                          std::string(kSeedVariable) + "=" + std::to_string(seed),
                                          std::string(kRunVariable) + "=" + std::to_string(run)};
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=-*";  // in case the writer does not take over
    char* arguments[] = {const_cast<char*>(program.c_str()), filter.data(), nullptr};

    const pid_t child = fork();
    if (child == 0) {
      // Only async-signal-safe calls between fork and exec.
      if (pipeFds[1] == kReportFd) fcntl(kReportFd, F_SETFD, 0);
      else dup2(pipeFds[1], kReportFd);
      execve(program.c_str(), arguments, environment.data());
      _exit(127);
    }
    close(pipeFds[1]);
    if (child < 0) {
      close(pipeFds[0]);
      ADD_FAILURE() << "fork";
      return acknowledged;
    }

    bool killed = false;
    std::string pending;
    char buffer[4096];
    for (;;) {
      const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // the writer is gone and everything it sent is read
      pending.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const int number = std::atoi(pending.c_str() + 2);
        (pending[0] == 'G' ? acknowledged.lastGroup : acknowledged.lastSingle) = number;
        ++acknowledged.writes;
      }
      if (!killed && acknowledged.writes >= killAfter) {
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
        kill(child, SIGKILL);
        killed = true;
      }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return acknowledged;
  }

  std::string folder_;
  std::string path_;
};

TEST_F(PreferencesStoreCrashTest, KilledWriterLosesNoAcknowledgedWriteAndNoGroupHalfWay) {
  std::mt19937_64 random(0x5eed0001);
  int generation = 0;  // of the last group found whole
  int groupsSeen = 0;
  for (int run = 1; run <= 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::uint64_t seed = random();
    const int killAfter = 20 + static_cast<int>(random() % 150);
    const long delayMicros = static_cast<long>(random() % 2000);
    const Acknowledged acknowledged = WriteAndKill(run, seed, killAfter, delayMicros);
    ASSERT_GE(acknowledged.writes, killAfter);

    eng::Log log;
    log.SetEcho(false);
    auto store = PreferencesStore::Open(path_, log);
    EXPECT_TRUE(log.Lines().empty()) << "a killed writer leaves a sound store: " << log.Lines().front().text;

    int present = store->HasKey(kDigestKey) ? 1 : 0;
    for (int i = 0; i < kGroupInts; ++i) present += store->HasKey(GroupKey(i)) ? 1 : 0;
    const int lowest = std::max(generation, acknowledged.lastGroup);
    if (present == 0) {
      EXPECT_EQ(lowest, 0) << "a committed group is missing";
    } else {
      ASSERT_EQ(present, kGroupInts + 1) << "a group landed half-way";
      const int found = store->GetInt(GroupKey(0));
      for (int i = 1; i < kGroupInts; ++i) EXPECT_EQ(store->GetInt(GroupKey(i)), found) << GroupKey(i);
      EXPECT_EQ(store->GetText(kDigestKey), GroupDigest(found));
      // The group cut short by the kill may have landed without its acknowledgement; no later one may.
      EXPECT_GE(found, lowest);
      EXPECT_LE(found, lowest + 1);
      generation = found;
      ++groupsSeen;
    }

    int lost = 0;
    for (int n = 1; n <= acknowledged.lastSingle; ++n) lost += store->GetInt(SingleKey(run, n)) == n ? 0 : 1;
    EXPECT_EQ(lost, 0) << "of " << acknowledged.lastSingle << " acknowledged single writes";
    EXPECT_FALSE(store->HasKey(SingleKey(run, acknowledged.lastSingle + 2))) << "a write that never happened";
  }
  EXPECT_GT(groupsSeen, 0) << "the runs must commit groups for this test to mean anything";
}

}  // namespace
