/*
 * Gives the store files it can't use and checks that it still ends up working, with one warning
 * logged. Each test puts bytes at path_, opens the store there and, in most tests, finds the old
 * file under an aside name and a fresh store in its place. Use must run before a case, because it
 * resets the log that the one-warning checks count. The old bytes have to be read before Open,
 * which moves the file away. Two tests call the moving and naming helpers directly, and one
 * damages the write-ahead log under an open store.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"
#include "engine/store/StoreFiles.h"

namespace {

namespace fs = std::filesystem;
using eng::PreferencesStore;

// A file that can't be opened reads as an empty string, since the stream state isn't checked. The
// `{}` is the end-of-stream iterator.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the next
// reader sees all the bytes.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a database made without the store, as another program would.
void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // sqlite3_exec allocates the message on failure and leaves it null on success; sqlite3_free
  // accepts both.
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// A real store with enough keys to span several pages, closed cleanly.
void MakeRealStore(const std::string& path) {
  // A log of its own keeps anything said here out of the fixture's log_, whose lines the tests
  // count.
  eng::Log quiet;
  quiet.SetEcho(false);
  auto store = PreferencesStore::Open(path, quiet);
  // The group makes the 200 writes one transaction. Their texts alone take 200 * 40 = 8000 bytes,
  // more than one 4096-byte page, so the cuts below really lose data.
  auto group = store->BeginGroup();
  for (int i = 0; i < 200; ++i) store->SetText("key_" + std::to_string(i), std::string(40, 'v'));
  ASSERT_TRUE(group.Commit());
}

// folder_ is the root that TearDown removes; storeFolder_ and path_ follow the current case and
// may lie deeper inside it.
class PreferencesStoreDamageTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so pattern must be writable and holds the real folder
    // name only after the call.
    std::string pattern = testing::TempDir() + "prefs-damage-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    Use(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Puts the store into its own folder (for tables of cases).
  void Use(const std::string& folder) {
    fs::create_directories(folder);
    storeFolder_ = folder;
    path_ = folder + "/prefs.sqlite";
    // A new log starts each case at zero lines. It also replaces the echo setting, which therefore
    // has to be switched off again.
    log_ = eng::Log();
    log_.SetEcho(false);
  }

  // The names next to the store that hold a set-aside copy.
  std::vector<std::string> AsideFiles() const {
    std::vector<std::string> names;
    // The prefix also matches set-aside journals such as a name ending in "-wal", so a count of
    // one means that no journal copy lies beside the file.
    for (const auto& entry : fs::directory_iterator(storeFolder_))
      if (entry.path().filename().string().starts_with("prefs.sqlite.damaged-")) names.push_back(entry.path().string());
    // Directory order is unspecified; sorting puts the plain name before the same name with a
    // suffix.
    std::sort(names.begin(), names.end());
    return names;
  }

  // One warning that names the store and where its file went; a fresh store that works, keeps values
  // and starts with the `rescued` values that could still be read from the old file.
  void ExpectSetAsideOnce(const std::string& oldBytes, PreferencesStore& store, std::size_t rescued = 0) {
    // Has to be an ASSERT: front() on an empty list would be undefined.
    ASSERT_EQ(log_.Lines().size(), 1u);
    const eng::LogLine& line = log_.Lines().front();
    EXPECT_EQ(line.level, eng::LogLevel::Warning);
    const std::vector<std::string> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(line.text.find(path_), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(aside.front()), std::string::npos) << line.text;
    if (fs::is_regular_file(aside.front())) {
      EXPECT_TRUE(ReadBytes(aside.front()) == oldBytes) << "set aside unchanged";
    }

    EXPECT_EQ(store.FilePath(), path_);
    // Counted before BestScore is written below, which could add a key of its own.
    EXPECT_EQ(store.All().size(), rescued);
    // Compares two truth values, so the phrase must be there when something was rescued and absent
    // when nothing was.
    EXPECT_EQ(line.text.find("that could still be read") != std::string::npos, rescued > 0) << line.text;
    store.SetInt("BestScore", 12);
    EXPECT_EQ(store.GetInt("BestScore"), 12);
    // Opens a second connection while the first is still open, with the same log, so any new
    // complaint would raise the count above one.
    auto reopened = PreferencesStore::Open(path_, log_);
    EXPECT_EQ(reopened->GetInt("BestScore"), 12);
    EXPECT_EQ(log_.Lines().size(), 1u) << "the fresh store opens without complaint";
  }

  std::string folder_;
  std::string storeFolder_;
  std::string path_;
  eng::Log log_;
};

// make gets a path whose folder exists but which holds no file yet. A case that leaves rescued at
// 0 expects an empty fresh store.
struct DamageCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  std::size_t rescued = 0;  // values the fresh store carries over
};

TEST_F(PreferencesStoreDamageTest, BadFileIsSetAsideOnceAndAFreshStoreStarts) {
  const DamageCase cases[] = {
      {"garbage bytes", [](const std::string& path) { WriteBytes(path, std::string(3000, '\x5a') + "junk"); }},
      {"text file", [](const std::string& path) { WriteBytes(path, "SystemCounter=3\nBestScore=9\n"); }},
      {"store cut to 100 bytes",
       [](const std::string& path) {
         MakeRealStore(path);
         // The SQLite file header is 100 bytes long, so no table content is left.
         fs::resize_file(path, 100);
       }},
      {"store cut to one page",
       [](const std::string& path) {
         MakeRealStore(path);
         // Keeps the first page, which holds the schema, and cuts off the pages it points to.
         fs::resize_file(path, 4096);
       }},
      {"store cut in half",
       [](const std::string& path) {
         MakeRealStore(path);
         fs::resize_file(path, fs::file_size(path) / 2);
       }},
      {"foreign database",
       [](const std::string& path) {
         // A sound SQLite file, but without a prefs table, so there is nothing to carry over.
         RunSql(path,
                "CREATE TABLE scores (name TEXT, points INT); CREATE TABLE players (id INTEGER PRIMARY KEY);"
                "INSERT INTO scores VALUES ('ann', 3)");
       }},
      {"prefs table of another layout",
       [](const std::string& path) {
         // The extra column makes the layout foreign, yet key and value are still readable, so the
         // one row is carried over.
         RunSql(path,
                "CREATE TABLE prefs (key TEXT, value INT, stamp INT); INSERT INTO prefs VALUES ('BestScore', 3, 0)");
       },
       1},
      {"our store with an extra table",
       [](const std::string& path) {
         // The prefs table itself is intact here: the extra table alone gets the file set aside,
         // and all 200 values come across.
         MakeRealStore(path);
         RunSql(path, "CREATE TABLE extra (x)");
       },
       200},
  };
  int index = 0;
  for (const DamageCase& damage : cases) {
    SCOPED_TRACE(damage.name);
    // A folder per case (case0, case1, ...) keeps the copies of earlier cases out of AsideFiles.
    Use(folder_ + "/case" + std::to_string(index++));
    damage.make(path_);
    const std::string oldBytes = fs::is_regular_file(path_) ? ReadBytes(path_) : std::string();
    auto store = PreferencesStore::Open(path_, log_);
    ExpectSetAsideOnce(oldBytes, *store, damage.rescued);
  }
}

TEST_F(PreferencesStoreDamageTest, AStrayJournalOfABadFileDoesNotLeakIntoTheFreshStore) {
  WriteBytes(path_, "not a database");
  // ExpectSetAsideOnce counts names ending in "-wal" too, so this also demands that no copy of the
  // stray journal is kept.
  WriteBytes(path_ + "-wal", std::string(5000, '\x7f'));
  auto store = PreferencesStore::Open(path_, log_);
  ExpectSetAsideOnce("not a database", *store);
}

TEST_F(PreferencesStoreDamageTest, MovingAsideTakesTheJournalsAlongAndDropsTheIndex) {
  // Each file holds its own suffix, for example "bytes-wal", so the checks below show which file
  // went where.
  for (const char* suffix : {"", "-wal", "-journal", "-shm"}) WriteBytes(path_ + suffix, std::string("bytes") + suffix);
  const eng::AsideResult result = eng::MoveAside(path_);
  EXPECT_EQ(result.error, "");
  // The -shm file has no copy: it is SQLite's index into the write-ahead log and can be rebuilt
  // from it.
  ASSERT_EQ(AsideFiles(),
            (std::vector<std::string>{result.asideName, result.asideName + "-journal", result.asideName + "-wal"}));
  EXPECT_EQ(ReadBytes(result.asideName), "bytes");
  EXPECT_EQ(ReadBytes(result.asideName + "-wal"), "bytes-wal");
  EXPECT_EQ(ReadBytes(result.asideName + "-journal"), "bytes-journal");
  for (const char* suffix : {"", "-wal", "-journal", "-shm"}) EXPECT_FALSE(fs::exists(path_ + suffix)) << suffix;
}

TEST_F(PreferencesStoreDamageTest, AsideNamesNeverReuseAnExistingCopy) {
  const std::string base = path_ + ".damaged-1700000000";
  EXPECT_EQ(eng::FreeAsideName(path_, 1700000000), base);
  WriteBytes(base, "first");
  WriteBytes(base + "-2", "second");
  // The name ending in -3 is itself free, but a journal already sits where its own would go. So
  // base, -2 and -3 are all passed over and -4 is the answer.
  WriteBytes(base + "-3-wal", "journal of a third");
  EXPECT_EQ(eng::FreeAsideName(path_, 1700000000), base + "-4");
}

TEST_F(PreferencesStoreDamageTest, DamageFoundWhileRunningStartsAFreshStoreWithOneWarning) {
  auto store = PreferencesStore::Open(path_, log_);
  // Written outside a group, so each value is a commit of its own and the log grows well past the
  // size asserted below.
  for (int i = 0; i < 200; ++i) store->SetText("key_" + std::to_string(i), std::string(100, 'v'));
  // A second connection writes, so the first one must read the pages from disk again...
  PreferencesStore::Open(path_, log_)->SetInt("other", 1);
  // ...and meanwhile something scribbles over the journal that holds those pages.
  {
    // Opening with in and out keeps the existing content; out alone would empty the file. The
    // block closes the stream, so the damage is on disk before the next read.
    std::fstream wal(path_ + "-wal", std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(wal.good());
    // Everything after the log header but the last few frames, which hold the other connection's write.
    constexpr std::size_t kFrame = 24 + 4096;
    // The log is a 32-byte header followed by frames of 24 + 4096 = 4120 bytes. With ten frames
    // the size is 41232, and the scribble covers 41232 - 32 - 16480 = 24720 bytes, the first six
    // frames.
    const std::size_t size = fs::file_size(path_ + "-wal");
    ASSERT_GT(size, 32 + 8 * kFrame);
    wal.seekp(32);
    const std::string scribble(size - 32 - 4 * kFrame, '\xa5');
    wal.write(scribble.data(), static_cast<std::streamsize>(scribble.size()));
  }
  ASSERT_TRUE(log_.Lines().empty());

  // This read is the first to meet the damage. The same store object then carries on with the
  // fresh file, so callers needn't reopen it.
  EXPECT_TRUE(store->All().empty()) << "the damaged values are gone, the fresh store is empty";
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_EQ(log_.Lines().front().level, eng::LogLevel::Warning);
  EXPECT_NE(log_.Lines().front().text.find("damaged"), std::string::npos) << log_.Lines().front().text;
  ASSERT_EQ(AsideFiles().size(), 1u);
  EXPECT_NE(log_.Lines().front().text.find(AsideFiles().front()), std::string::npos);

  store->SetInt("BestScore", 12);
  EXPECT_EQ(store->GetInt("BestScore"), 12);
  // Closing first makes the next line read from the file, which proves that the value didn't live
  // in memory alone.
  store.reset();
  EXPECT_EQ(PreferencesStore::Open(path_, log_)->GetInt("BestScore"), 12);
  EXPECT_EQ(log_.Lines().size(), 1u);
}

TEST_F(PreferencesStoreDamageTest, UnusablePathKeepsValuesInMemoryWithOneWarning) {
  WriteBytes(folder_ + "/file", "a file, not a folder");
  // The first path needs a folder where a regular file stands, so it can't be created; the second
  // is empty.
  for (const std::string& path : {folder_ + "/file/prefs.sqlite", std::string()}) {
    SCOPED_TRACE("path '" + path + "'");
    Use(folder_);
    auto store = PreferencesStore::Open(path, log_);
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_EQ(log_.Lines().front().level, eng::LogLevel::Warning);
    EXPECT_NE(log_.Lines().front().text.find("memory"), std::string::npos) << log_.Lines().front().text;
    EXPECT_TRUE(store->FilePath().empty());
    store->SetText("Hash", "abc");
    EXPECT_EQ(store->GetText("Hash"), "abc");
  }
  EXPECT_EQ(ReadBytes(folder_ + "/file"), "a file, not a folder");
  // The one entry is the file written at the start of the test.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "nothing was created";
}

}  // namespace
