// Stores that cannot be opened for now, or never: a file locked by another program, no file
// descriptors left, a folder where the file should be. None of them is damaged, so none is moved
// aside; values live in memory, and a file that comes free later is used from then on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"

namespace {

namespace fs = std::filesystem;
using eng::PreferencesStore;

int AsideCount(const std::string& folder) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) ++n;
  return n;
}

class UnopenableStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "prefs-unopenable-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/prefs.sqlite";
    log_.SetEcho(false);
    eng::Log quiet;
    quiet.SetEcho(false);
    auto store = PreferencesStore::Open(path_, quiet);
    store->SetInt("BestScore", 57);
    store->SetText("Hash", "abc");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // One warning that names the file and says it was left alone; the file still holds its values.
  void ExpectLeftAloneInMemory(PreferencesStore& store) {
    ASSERT_EQ(log_.Lines().size(), 1u);
    const eng::LogLine& line = log_.Lines().front();
    EXPECT_EQ(line.level, eng::LogLevel::Warning);
    EXPECT_NE(line.text.find(path_), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("left as it is"), std::string::npos) << line.text;
    EXPECT_EQ(AsideCount(folder_), 0);
    EXPECT_TRUE(store.FilePath().empty());
    EXPECT_EQ(store.GetInt("BestScore"), 0) << "the session starts in memory";
  }

  int FileBest() {
    eng::Log quiet;
    quiet.SetEcho(false);
    return PreferencesStore::Open(path_, quiet)->GetInt("BestScore");
  }

  std::string folder_;
  std::string path_;
  eng::Log log_;
};

// Another program holds the write lock: opening gives up after the usual wait, then the file is
// tried again at once whenever asked, and taken as soon as the lock is gone.
TEST_F(UnopenableStoreTest, ALockedFileIsLeftAloneAndTakenOnceTheLockIsGone) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  auto store = PreferencesStore::Open(path_, log_);
  ExpectLeftAloneInMemory(*store);
  EXPECT_TRUE(store->Detached());
  store->SetInt("SessionKey", 3);
  EXPECT_FALSE(store->Reattach()) << "still locked";
  EXPECT_TRUE(store->Detached());
  EXPECT_EQ(store->GetInt("SessionKey"), 3);
  EXPECT_EQ(log_.Lines().size(), 1u) << "a failed retry says nothing";

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  {
    auto group = store->BeginGroup();
    EXPECT_FALSE(store->Reattach()) << "never in the middle of a group";
    EXPECT_TRUE(group.Commit());
  }
  ASSERT_TRUE(store->Reattach());
  EXPECT_FALSE(store->Detached());
  EXPECT_EQ(store->FilePath(), path_);
  EXPECT_EQ(store->GetInt("BestScore"), 57) << "the file's values";
  EXPECT_EQ(log_.Lines().size(), 2u);
  store->SetInt("BestScore", 60);
  store.reset();
  EXPECT_EQ(FileBest(), 60);
  EXPECT_FALSE(PreferencesStore::Open(path_, log_)->Detached());
}

// "unable to open database file" with no file descriptor left (as under `ulimit -n 5`) proves
// nothing about the file.
TEST_F(UnopenableStoreTest, NoFileDescriptorLeftLeavesTheFileAlone) {
  {
    // A sanitized build checks a class's type through a pipe the first time it meets it: let it
    // meet the in-memory table while descriptors are still free.
    eng::Log quiet;
    quiet.SetEcho(false);
    auto warm = PreferencesStore::OpenInMemory(quiet);
    warm->SetInt("Warm", 1);
    EXPECT_EQ(warm->GetInt("Warm"), 1);
    EXPECT_EQ(warm->All().size(), 1u);
  }
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  auto store = PreferencesStore::Open(path_, log_);
  const bool reattachedWhileTight = store->Reattach();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

  ExpectLeftAloneInMemory(*store);
  EXPECT_FALSE(reattachedWhileTight);
  EXPECT_TRUE(store->Detached());
  EXPECT_EQ(FileBest(), 57);
  ASSERT_TRUE(store->Reattach());
  EXPECT_EQ(store->GetInt("BestScore"), 57);
}

TEST_F(UnopenableStoreTest, AFolderIsNeverTakenForADamagedStore) {
  const std::string folder = folder_ + "/store-folder";
  fs::create_directories(folder + "/inside");
  std::ofstream(folder + "/inside/keep.txt") << "mine";
  for (const std::string& path : {folder, folder_ + "/link-to-folder"}) {
    SCOPED_TRACE(path);
    if (path != folder) fs::create_directory_symlink(folder, path);
    log_ = eng::Log();
    log_.SetEcho(false);
    auto store = PreferencesStore::Open(path, log_);
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines().front().text.find("is a folder"), std::string::npos) << log_.Lines().front().text;
    EXPECT_FALSE(store->Detached()) << "a folder does not turn into a store: not tried again";
    EXPECT_TRUE(store->FilePath().empty());
    store->SetInt("BestScore", 3);
    EXPECT_EQ(store->GetInt("BestScore"), 3);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(AsideCount(folder_), 0);
  }
  std::ifstream in(folder + "/inside/keep.txt");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "mine");
}

}  // namespace
