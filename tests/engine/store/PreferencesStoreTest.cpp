/*
 * Checks what callers of the store rely on: typed values, key order, persistence and groups of
 * writes. Tests open a store at the fixture's path or in memory, write, and read back; some close
 * the store first and open it again to see what reached the file. A group is an object whose
 * Commit lands its writes and whose destruction without Commit undoes them, so the inner braces in
 * these tests are part of what is tested. Two tests run the same steps on a file store and a
 * memory store, which must not differ.
 */
#include "engine/store/PreferencesStore.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <string>

#include "engine/scene/Log.h"

namespace {

using eng::PreferencesStore;
using namespace std::string_literals;

// path_ lies two folders below the one SetUp makes, so opening a store there has to create them.
// log_ is shared by the stores a test opens and collects the complaints of all of them.
class PreferencesStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "prefs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/nested/deeper/prefs.sqlite";
    log_.SetEcho(false);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Each call makes a separate store on the same file, so calling it again after the first has
  // closed shows what was really saved.
  std::unique_ptr<PreferencesStore> Open() { return PreferencesStore::Open(path_, log_); }

  std::string folder_;
  std::string path_;
  eng::Log log_;
};

TEST_F(PreferencesStoreTest, MissingKeysReadAsZeroAndEmptyText) {
  std::unique_ptr<PreferencesStore> stores[] = {Open(), PreferencesStore::OpenInMemory(log_)};
  for (const auto& store : stores) {
    // A missing key and a stored 0 both read as 0 through GetInt; HasKey is what tells them apart.
    EXPECT_FALSE(store->HasKey("BestScore"));
    EXPECT_EQ(store->GetInt("BestScore"), 0);
    EXPECT_EQ(store->GetText("Hash"), "");
    EXPECT_TRUE(store->All().empty());
  }
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(PreferencesStoreTest, ValuesRoundTripAndListInKeyOrder) {
  // Keys and texts that would break a store that pasted them into SQL.
  const std::vector<PreferencesStore::Entry> entries = {
      {"", 5},
      {"'; DROP TABLE prefs; --", "x' OR '1'='1"},
      {"BestScore", INT_MAX},
      {"Hash", "0123456789abcdef0123456789abcdef"},
      {"LevelID_3", INT_MIN},
      {"Name", "Привет \"мир\""},
      {"ScoreTotal", -1},
      {"Zero", 0},
      {"empty", ""},
      {"long", std::string(100000, 'q')},
      {"with\0nul"s, "a\0b"s},
  };
  auto store = Open();
  // Written back to front, so a store that listed values in the order of writing would fail the
  // final comparison.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (const int* number = std::get_if<int>(&it->value)) store->SetInt(it->key, *number);
    else store->SetText(it->key, std::get<std::string>(it->value));
  }
  for (const auto& entry : entries) {
    EXPECT_TRUE(store->HasKey(entry.key)) << entry.key;
    if (const int* number = std::get_if<int>(&entry.value)) {
      EXPECT_EQ(store->GetInt(entry.key), *number) << entry.key;
      EXPECT_EQ(store->GetText(entry.key), "") << "an integer reads as no text: " << entry.key;
    } else {
      EXPECT_EQ(store->GetText(entry.key), std::get<std::string>(entry.value)) << entry.key;
      EXPECT_EQ(store->GetInt(entry.key), 0) << "a text reads as no integer: " << entry.key;
    }
  }
  EXPECT_FALSE(store->HasKey("with")) << "keys are compared in full, past zero bytes";
  EXPECT_EQ(store->All(), entries);
}

TEST_F(PreferencesStoreTest, AKeyHoldsOneValueOfEitherKind) {
  auto store = Open();
  store->SetText("SoundVolume", "7");
  // The text "7" isn't converted: reading it as a number gives 0, as for a missing key.
  EXPECT_EQ(store->GetInt("SoundVolume"), 0);
  store->SetInt("SoundVolume", 7);
  EXPECT_EQ(store->GetInt("SoundVolume"), 7);
  EXPECT_EQ(store->GetText("SoundVolume"), "");
  store->SetInt("SoundVolume", 1);
  // One entry after three writes: a new value replaces the old one even when its kind changes.
  EXPECT_EQ(store->All(), (std::vector<PreferencesStore::Entry>{{"SoundVolume", 1}}));
  store->SetText("SoundVolume", "loud");
  EXPECT_EQ(store->All(), (std::vector<PreferencesStore::Entry>{{"SoundVolume", "loud"}}));
}

TEST_F(PreferencesStoreTest, ReopeningKeepsEveryValueAndCreatedTheFolders) {
  {
    // The block closes this store before the file is opened again below.
    auto store = Open();
    EXPECT_EQ(store->FilePath(), path_);
    store->SetInt("SystemCounter", 3);
    store->SetText("Hash", "abc");
    store->SetInt("SystemCounter", 4);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(path_));
  auto store = Open();
  EXPECT_EQ(store->GetInt("SystemCounter"), 4);
  EXPECT_EQ(store->GetText("Hash"), "abc");
  // Three writes but two keys: the second SystemCounter replaced the first.
  EXPECT_EQ(store->All().size(), 2u);
  EXPECT_TRUE(log_.Lines().empty()) << log_.Lines().front().text;
}

TEST_F(PreferencesStoreTest, CommittedGroupLandsAndIsReadableBeforehand) {
  {
    auto store = Open();
    // Declared after the store, so it is destroyed before it; a group must not outlive the store
    // it belongs to.
    auto group = store->BeginGroup();
    store->SetInt("BestScore", 57);
    store->SetInt("ScoreTotal", 150);
    store->SetText("Hash", "digest");
    EXPECT_EQ(store->GetInt("ScoreTotal"), 150) << "a group reads its own writes";
    EXPECT_TRUE(group.Commit());
    EXPECT_FALSE(group.Commit()) << "a group commits once";
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("BestScore"), 57);
  EXPECT_EQ(store->GetInt("ScoreTotal"), 150);
  EXPECT_EQ(store->GetText("Hash"), "digest");
}

TEST_F(PreferencesStoreTest, GroupDroppedWithoutCommitLeavesNothing) {
  {
    auto store = Open();
    store->SetInt("ScoreTotal", 400);
    {
      // Leaving this block without Commit undoes both writes: ScoreTotal goes from 150 back to 400
      // and LevelID_3 disappears.
      auto group = store->BeginGroup();
      store->SetInt("ScoreTotal", 150);
      store->SetInt("LevelID_3", 1);
    }
    EXPECT_EQ(store->GetInt("ScoreTotal"), 400);
    EXPECT_FALSE(store->HasKey("LevelID_3"));
    store->SetInt("After", 1);  // single writes work again at once
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("ScoreTotal"), 400);
  EXPECT_FALSE(store->HasKey("LevelID_3"));
  EXPECT_EQ(store->GetInt("After"), 1);
}

TEST_F(PreferencesStoreTest, NestedGroupsJoinTheOuterOne) {
  auto store = Open();
  {
    auto outer = store->BeginGroup();
    store->SetInt("a", 1);
    {
      auto inner = store->BeginGroup();
      store->SetInt("b", 2);
      // An inner commit succeeds but saves nothing by itself; the writes land with the outer
      // Commit.
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(store->GetInt("a") + store->GetInt("b"), 3);

  {
    auto outer = store->BeginGroup();
    store->SetInt("a", 10);
    {
      auto inner = store->BeginGroup();
      store->SetInt("b", 20);
    }  // dropped: the whole group goes
    // This write comes after the inner group was dropped and is still lost, because the outer
    // group can no longer commit.
    store->SetInt("c", 30);
    EXPECT_FALSE(outer.Commit());
  }
  // The values of the first round are back: 1 and 2, not 10 and 20.
  EXPECT_EQ(store->GetInt("a"), 1);
  EXPECT_EQ(store->GetInt("b"), 2);
  EXPECT_FALSE(store->HasKey("c"));

  auto next = store->BeginGroup();
  store->SetInt("c", 3);
  EXPECT_TRUE(next.Commit()) << "a dropped group does not spoil the next one";
  EXPECT_EQ(store->GetInt("c"), 3);
}

// A store in memory keeps, drops and lists values as one in a file does, groups and all.
TEST_F(PreferencesStoreTest, AStoreInMemoryGroupsAndListsAsAFileDoes) {
  std::unique_ptr<PreferencesStore> stores[] = {Open(), PreferencesStore::OpenInMemory(log_)};
  // Index 0 is the file store and 1 the memory store. Each note adds a full listing, so the two
  // histories can be compared point by point.
  std::vector<std::vector<PreferencesStore::Entry>> seen[2];
  for (int i = 0; i < 2; ++i) {
    PreferencesStore& store = *stores[i];
    const auto note = [&] { seen[i].push_back(store.All()); };
    store.SetInt("a", 1);
    store.SetText("b", "one");
    note();
    {
      auto group = store.BeginGroup();
      store.SetInt("a", 2);
      store.SetText("c", "new");
      note();  // a group's writes read back before it lands
    }
    note();  // dropped
    {
      auto outer = store.BeginGroup();
      store.SetText("a", "text now");
      {
        auto inner = store.BeginGroup();
        store.SetInt("d", 4);
        EXPECT_TRUE(inner.Commit());
      }
      EXPECT_TRUE(outer.Commit());
    }
    note();
    {
      auto outer = store.BeginGroup();
      store.SetInt("e", 5);
      { auto inner = store.BeginGroup(); }  // dropped: the outer one goes with it
      EXPECT_FALSE(outer.Commit());
    }
    note();
    EXPECT_FALSE(store.ReadOnly());
    EXPECT_FALSE(store.Detached());
  }
  EXPECT_EQ(seen[1], seen[0]);
  // Must hold before the lines below index up to 4.
  ASSERT_EQ(seen[0].size(), 5u);
  // The dropped group with e left the listing as it was after the last commit.
  EXPECT_EQ(seen[0][4], seen[0][3]);
  // Inside the first group a is 2 and c exists; after the drop a is 1 and c is gone. Without this
  // difference the two histories could match while showing nothing.
  EXPECT_NE(seen[0][2], seen[0][1]);
}

TEST_F(PreferencesStoreTest, MovedGroupCommitsOnceThroughItsNewOwner) {
  auto store = PreferencesStore::OpenInMemory(log_);
  auto first = store->BeginGroup();
  store->SetInt("k", 1);
  PreferencesStore::Group second(std::move(first));
  // The failed call must also leave the transaction open, or the Commit through second would have
  // nothing to land.
  EXPECT_FALSE(first.Commit()) << "a moved-from group owns nothing";
  EXPECT_TRUE(second.Commit());
  EXPECT_EQ(store->GetInt("k"), 1);
  // An empty path marks a store that has no file.
  EXPECT_TRUE(store->FilePath().empty());
}

}  // namespace
