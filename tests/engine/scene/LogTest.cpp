/*
 * Checks that a log keeps each line with its level in the order written, and that a long run stays
 * within a fixed capacity by giving up its oldest lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Log.h"

namespace {

TEST(Log, KeepsLinesInOrderWithTheirLevels) {
  eng::Log log;
  log.SetEcho(false);
  log.Info("Scheme Number: 3");
  log.Warning("Init: Not Cool");
  log.Error("broken");
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Info);
  EXPECT_EQ(log.Lines()[1].text, "Init: Not Cool");
  EXPECT_STREQ(eng::Log::LevelName(log.Lines()[2].level), "error");
  EXPECT_TRUE(log.Contains("Scheme Number: 3"));
  // Contains compares whole lines, so a prefix of a stored line is not a match.
  EXPECT_FALSE(log.Contains("Scheme Number:"));
  EXPECT_EQ(log.droppedLines(), 0u);
}

TEST(Log, StaysBoundedInALongRunAndCountsWhatItDropped) {
  eng::Log log;
  log.SetEcho(false);
  // More than two capacities are written, so more lines drop than stay.
  const size_t written = eng::Log::kMaxKept * 2 + 7;
  for (size_t i = 0; i < written; ++i) log.Info("line " + std::to_string(i));
  EXPECT_LE(log.Lines().size(), eng::Log::kMaxKept);
  EXPECT_EQ(log.Lines().size() + log.droppedLines(), written);
  // The newest lines survive, still in order.
  EXPECT_EQ(log.Lines().back().text, "line " + std::to_string(written - 1));
  EXPECT_EQ(log.Lines().front().text, "line " + std::to_string(log.droppedLines()));
}

}  // namespace
