// The local board's tables in plain memory: the rows and the order the SQLite statements give.
#include "engine/platform/MemoryScoresTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::MemoryScoresTable;

// Turns each row into text such as "ann 12 @200", so one comparison covers player, score, date and
// order.
std::vector<std::string> Lines(const std::vector<MemoryScoresTable::Row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.player + " " + std::to_string(r.score) + " @" + std::to_string(r.date));
  return out;
}

TEST(MemoryScoresTableTest, KeepsEachPlayersBestAndListsBestFirstThenEarlierThenByName) {
  MemoryScoresTable t;
  EXPECT_TRUE(t.Upsert("b", "ann", 10, 100));
  EXPECT_FALSE(t.Upsert("b", "ann", 10, 50)) << "an equal score changes nothing, not even the date";
  EXPECT_FALSE(t.Upsert("b", "ann", 9, 50));
  EXPECT_TRUE(t.Upsert("b", "ann", 12, 200)) << "a better one takes score and date";
  EXPECT_TRUE(t.Upsert("b", "cy", 12, 150));
  EXPECT_TRUE(t.Upsert("b", "Bo", 12, 150));  // byte order: upper case first
  // The name starts with byte 0xC3, which sorts after the "c" of "cy" (0x63) only if bytes are
  // compared as unsigned.
  EXPECT_TRUE(t.Upsert("b", "\xc3\xa9va", 12, 150));
  EXPECT_TRUE(t.Upsert("b", "dan", -3, 1));
  EXPECT_TRUE(t.Upsert("o", "ann", 99, 1));
  EXPECT_TRUE(t.Upsert("bb", "ann", 98, 1)) << "a board whose name starts like another's is its own";
  // Four players share the score 12: the three dated 150 come first, ordered by name, then ann
  // with 200. The negative score is listed like any other, at the end.
  EXPECT_EQ(Lines(t.Top("b", 10)),
            (std::vector<std::string>{"Bo 12 @150", "cy 12 @150", "\xc3\xa9va 12 @150", "ann 12 @200", "dan -3 @1"}));
  EXPECT_EQ(Lines(t.Top("b", 2)), (std::vector<std::string>{"Bo 12 @150", "cy 12 @150"}));
  EXPECT_EQ(Lines(t.Top("b", 0)), std::vector<std::string>{});
  EXPECT_EQ(t.Top("b", -1).size(), 5u) << "a negative limit is none, as in SQLite";
  EXPECT_EQ(Lines(t.Top("o", 10)), std::vector<std::string>{"ann 99 @1"});
  EXPECT_TRUE(t.Top("none", 10).empty());
}

// No score is entered here, so a replay can be kept without a row for its player.
TEST(MemoryScoresTableTest, KeepsTheLastReplayOfEachBest) {
  MemoryScoresTable t;
  EXPECT_EQ(t.Replay("b", "ann"), "");
  // The explicit lengths keep the zero byte inside the string; replays are binary and must not be
  // cut there.
  t.KeepReplay("b", "ann", std::string("one\0", 4));
  t.KeepReplay("b", "ann", std::string("two\0\xff", 5));
  t.KeepReplay("o", "ann", "other");
  EXPECT_EQ(t.Replay("b", "ann"), std::string("two\0\xff", 5));
  EXPECT_EQ(t.Replay("o", "ann"), "other");
  EXPECT_EQ(t.Replay("b", "bob"), "");
}

}  // namespace
