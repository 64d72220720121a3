/*
 * Feeds short texts to the script parser and checks the events it returns or the error it reports.
 * A good script yields events ordered by frame; a bad one yields no events and a message that
 * starts with the line number.
 */
#include <gtest/gtest.h>

#include "app/Script.h"

namespace {

TEST(Script, ParsesEveryEventAndSortsByFrame) {
  const std::string text =
      "# a replay\n"
      "30 tap\n"
      "10 key space   # hop\n"
      "98 key enter\n"
      "\n"
      "12 down 10 20\n"
      "13 move 11.5 21\n"
      "14 up 12 22\n"
      "20 click Canvas/scr_main/btn_play\n"
      "10 tap 270 480\n"
      "99 quit\n";
  std::string error;
  auto events = app::ParseScript(text, error);
  ASSERT_TRUE(events) << error;
  // Eleven lines, less the comment and the blank one.
  ASSERT_EQ(events->size(), 9u);
  const auto& e = *events;
  // The two events of frame 10 come first although "30 tap" stands above them in the text.
  EXPECT_EQ(e[0].frame, 10);
  EXPECT_EQ(e[0].action, app::ScriptAction::Key);
  EXPECT_EQ(e[0].argument, "space");
  EXPECT_EQ(e[1].frame, 10);  // same frame keeps file order
  EXPECT_EQ(e[1].action, app::ScriptAction::Tap);
  // Checked before it is read, because a tap may come without a position, as e[6] does.
  ASSERT_TRUE(e[1].position);
  EXPECT_FLOAT_EQ(e[1].position->x, 270.0f);
  EXPECT_EQ(e[2].action, app::ScriptAction::Down);
  EXPECT_FLOAT_EQ(e[3].position->x, 11.5f);
  EXPECT_EQ(e[5].action, app::ScriptAction::Click);
  EXPECT_EQ(e[5].argument, "Canvas/scr_main/btn_play");
  EXPECT_EQ(e[6].action, app::ScriptAction::Tap);
  EXPECT_FALSE(e[6].position);  // screen centre
  EXPECT_EQ(e[7].action, app::ScriptAction::Key);
  EXPECT_EQ(e[7].argument, "enter");
  EXPECT_EQ(e[8].action, app::ScriptAction::Quit);
}

TEST(Script, TheLastUsableFrameIsAccepted) {
  std::string error;
  const auto events = app::ParseScript("9999999 quit\n", error);
  ASSERT_TRUE(events) << error;
  // Together with the refusal of 10000000 further down, this fixes the limit from both sides.
  EXPECT_EQ(events->front().frame, app::kLastScriptFrame);
}

TEST(Script, ReadsControllerButtons) {
  std::string error;
  // The trailing comment must be dropped before arguments are counted, or "left # focus" would be
  // refused as too many.
  auto events = app::ParseScript("3 pad a\n4 pad start\n5 pad left # focus\n", error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 3u);
  EXPECT_EQ((*events)[0].action, app::ScriptAction::Pad);
  EXPECT_EQ((*events)[0].argument, "a");
  EXPECT_EQ((*events)[1].argument, "start");
  EXPECT_EQ((*events)[2].argument, "left");
}

TEST(Script, ReportsTheFirstBadLineWithItsNumber) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tap\n", "script:1: 'tap' is not a frame number"},
      {"-1 tap\n", "script:1: '-1' is not a frame number"},
      {"1.5 tap\n", "script:1: '1.5'"},
      {"# ok\n5\n", "script:2: missing event"},
      {"5 jump\n", "script:1: unknown event 'jump'"},
      {"5 tap 10\n", "script:1: tap takes"},
      {"5 tap x y\n", "script:1: tap takes"},
      {"5 move\n", "script:1: move takes X Y"},
      {"5 key tab\n", "script:1: key takes one of space, enter, escape, p"},
      {"5 key\n", "script:1: key takes"},
      {"5 click\n", "script:1: click takes one scene path"},
      {"5 click a b\n", "script:1: click takes one scene path"},
      {"1 tap\n2 quit now\n", "script:2: quit takes no arguments"},
      {"5 pad\n", "script:1: pad takes one of a, b, x, y, start, back, up, down, left, right"},
      {"5 pad select\n", "script:1: pad takes one of"},
      {"5 pad a b\n", "script:1: pad takes one of"},
      {"99999999999999999999999 tap\n", "script:1:"},
      // A quit no run would ever reach would keep a headless run going for good.
      {"5 tap\n10000000 quit\n", "script:2: frame 10000000 lies beyond the last frame a script may use (9999999)"},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    EXPECT_FALSE(app::ParseScript(text, error)) << text;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(error.rfind(expected, 0), 0u) << "for '" << text << "' got: " << error;
  }
}

}  // namespace
