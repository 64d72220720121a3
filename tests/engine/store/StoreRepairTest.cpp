// Stores that SQLite opens but that are not sound: a header that forbids writes, keys out of order,
// a damaged page, a file the user may not write. Each keeps whatever progress can still be read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"
#include "tests/engine/store/StoreSurgery.h"

namespace {

namespace fs = std::filesystem;
using eng::PreferencesStore;
using storetest::ReadBytes;
using storetest::SwapRows;
using storetest::WriteBytes;

int AsideCount(const std::string& folder) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) ++n;
  return n;
}

std::string KeyName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "key_%03d", i);
  return name;
}

class StoreRepairTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "prefs-repair-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/prefs.sqlite";
    log_.SetEcho(false);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A closed store holding progress and, with `filler`, enough rows for several pages.
  void MakeStore(int filler = 0) {
    eng::Log quiet;
    quiet.SetEcho(false);
    auto store = PreferencesStore::Open(path_, quiet);
    auto group = store->BeginGroup();
    store->SetInt("BestScore", 57);
    store->SetInt("ScoreTotal", 150);
    store->SetText("Hash", "0123456789abcdef0123456789abcdef");
    for (int i = 0; i < filler; ++i) store->SetText(KeyName(i), std::string(40, 'v'));
    ASSERT_TRUE(group.Commit());
  }

  // One warning containing `about`; the progress is there and a write lands and stays.
  void ExpectRepaired(PreferencesStore& store, const std::string& about) {
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_EQ(log_.Lines().front().level, eng::LogLevel::Warning);
    EXPECT_NE(log_.Lines().front().text.find(about), std::string::npos) << log_.Lines().front().text;
    EXPECT_NE(log_.Lines().front().text.find("that could still be read"), std::string::npos);
    EXPECT_EQ(AsideCount(folder_), 1);
    EXPECT_EQ(store.GetInt("BestScore"), 57);
    EXPECT_EQ(store.GetInt("ScoreTotal"), 150);
    EXPECT_EQ(store.GetText("Hash"), "0123456789abcdef0123456789abcdef");
    store.SetInt("ScoreTotal", 151);
    EXPECT_EQ(store.GetInt("ScoreTotal"), 151);
    auto reopened = PreferencesStore::Open(path_, log_);
    EXPECT_EQ(reopened->GetInt("ScoreTotal"), 151);
    EXPECT_EQ(log_.Lines().size(), 1u) << "the repaired store opens without complaint";
  }

  std::string folder_;
  std::string path_;
  eng::Log log_;
};

TEST_F(StoreRepairTest, AHeaderThatForbidsWritesIsSetAsideWithItsValues) {
  MakeStore();
  std::string bytes = ReadBytes(path_);
  bytes[18] = 3;  // a write format newer than any SQLite knows: it would open read-only, silently
  WriteBytes(path_, bytes);
  auto store = PreferencesStore::Open(path_, log_);
  ExpectRepaired(*store, "cannot be written");
}

TEST_F(StoreRepairTest, KeysOutOfOrderAreFoundAtOpenAndEveryRowIsKept) {
  MakeStore();
  SwapRows(path_, "BestScore", "Hash");
  auto store = PreferencesStore::Open(path_, log_);
  ExpectRepaired(*store, "integrity check");
  // One row per key, in order again.
  const auto all = store->All();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].key, "BestScore");
  EXPECT_EQ(all[1].key, "Hash");
  EXPECT_EQ(all[2].key, "ScoreTotal");
}

TEST_F(StoreRepairTest, ADamagedPageCostsOnlyTheRowsOnIt) {
  MakeStore(300);
  // Scribble over the last page, a leaf that holds only filler rows (the highest keys).
  const std::size_t size = fs::file_size(path_);
  std::string bytes = ReadBytes(path_);
  for (std::size_t i = size - 4096 + 8; i < size; ++i) bytes[i] = '\xa5';
  WriteBytes(path_, bytes);
  auto store = PreferencesStore::Open(path_, log_);
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_NE(log_.Lines().front().text.find("that could still be read"), std::string::npos) << log_.Lines().front().text;
  EXPECT_EQ(store->GetInt("BestScore"), 57);
  EXPECT_EQ(store->GetText("Hash"), "0123456789abcdef0123456789abcdef");
  const auto all = store->All();
  EXPECT_GT(all.size(), 150u);
  EXPECT_LT(all.size(), 303u) << "the scribbled rows cannot have come through";
  for (const auto& entry : all)
    if (entry.key.starts_with("key_")) {
      EXPECT_EQ(std::get<std::string>(entry.value), std::string(40, 'v')) << entry.key;
    }
}

// Runs check in a child process without root's right to write anything; its exit status is the
// number of failed checks (255: could not drop the rights).
int RunUnprivileged(const std::function<int()>& check) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
    _exit(check());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 254;
}

TEST_F(StoreRepairTest, AFileTheUserMayNotWriteIsReadOnlyWithOneWarning) {
  MakeStore();
  const std::string before = ReadBytes(path_);
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  // The folder stays writable (the user's own): only the file is protected.
  ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
  const int failures = RunUnprivileged([&] {
    int failed = 0;
    eng::Log log;
    log.SetEcho(false);
    auto store = PreferencesStore::Open(path_, log);
    failed += store->GetInt("BestScore") != 57;
    failed += store->GetText("Hash") != "0123456789abcdef0123456789abcdef";
    failed += !store->ReadOnly();
    store->SetInt("BestScore", 99);  // dropped without a word more
    auto group = store->BeginGroup();
    store->SetInt("ScoreTotal", 1);
    failed += group.Commit();
    failed += store->GetInt("BestScore") != 57;
    failed += log.Lines().size() != 1;
    failed += log.Lines().empty() || log.Lines().front().text.find("will not be saved") == std::string::npos;
    return failed;
  });
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(AsideCount(folder_), 0) << "nothing was moved aside";
  EXPECT_TRUE(ReadBytes(path_) == before) << "the file is untouched";
}

}  // namespace
