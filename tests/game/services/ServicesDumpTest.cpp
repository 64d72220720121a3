// The dump's "services" key: what the game asked of the platform's services and what came back.
#include <gtest/gtest.h>

#include "app/StateDump.h"
#include "engine/ui/UiSystem.h"
#include "game/services/Leaderboard.h"
#include "game/services/LeaderboardScreen.h"
#include "game/ui/GameMenu.h"
#include "tests/game/gameplay/RoundFixture.h"
#include "tests/game/services/FakeGamesClient.h"

namespace {

using game::Globals;

// Plays against the fake games client and compares the JSON under "services" with what was asked
// and answered. The first test dumps twice: after sign-in alone, when the report and bridge lists
// are empty arrays, and again after a round, a score load, a share and a rating. The second test
// loads through the leaderboard screen instead. Answers land between frames, so frames have to run
// between a request and the dump that shows its result.
TEST(ServicesDump, RecordsSignInReportsLoadedScoresBridgeCallsSharesAndUris) {
  auto client = std::make_shared<gametest::FakeGamesClient>();
  client->scores = {
      {"ann", "12", 12, std::chrono::system_clock::time_point(std::chrono::seconds(1798128000)), true, 0, false, ""}};
  gametest::Round round(gametest::WithClient(gametest::Options(), client));
  round.session().Frames(2);
  nlohmann::json s = app::DumpState(round.engine())["services"];
  EXPECT_EQ(s["leaderboard"]["signedIn"], true);
  EXPECT_EQ(s["leaderboard"]["label"], "Login Success");
  EXPECT_EQ(s["leaderboard"]["reports"], nlohmann::json::array());
  EXPECT_EQ(s["bridge"], nlohmann::json::array());

  client->mode = gametest::FakeGamesClient::Mode::Never;  // the report stays unanswered
  // One perfect landing is worth 2 points, which gives the 2 in both the report and the shared
  // text below.
  round.LoseAfter(1);
  round.RunUntilMenu();
  // Never drops an answer instead of holding it, so after this switch the report's "ok" stays null
  // while the load below is answered.
  client->mode = gametest::FakeGamesClient::Mode::AtOnce;
  Globals::leaderboard->GetMyScores();
  Click(round, "Canvas/scr_main/btn_share");
  Globals::menu->RateThis_Rate();

  s = app::DumpState(round.engine())["services"];
  EXPECT_EQ(s["leaderboard"]["reports"],
            nlohmann::json::parse(R"([{"score": 2, "leaderboard": "CgkIo8mX9pYaEAIQAQ", "ok": null}])"));
  ASSERT_EQ(s["leaderboard"]["loaded"].size(), 1u);
  EXPECT_EQ(s["leaderboard"]["loaded"][0]["player"], "ann");
  // The loaded value is the entry's formatted text, so it is compared with a string, while a
  // report's score is a number.
  EXPECT_EQ(s["leaderboard"]["loaded"][0]["value"], "12");
  EXPECT_EQ(s["leaderboard"]["label"], "Got 1 scores");
  const std::string text =
      "I scored 2 points in the Hoplark \n\n https://play.google.com/store/apps/details?id=com.hoplark.game";
  EXPECT_EQ(s["shared"], nlohmann::json::array({text}));
  ASSERT_EQ(s["bridge"].size(), 11u);
  EXPECT_EQ(s["bridge"][0], nlohmann::json::parse(R"(["new", "android.content.Intent"])"));
  EXPECT_EQ(s["bridge"][7], nlohmann::json::array({"call", "putExtra", "android.intent.extra.TEXT", text}));
  EXPECT_EQ(s["openedUris"], nlohmann::json::array({"market://details?id=com.hoplark.game"}));
}

// The leaderboard screen's own load shows in the dump as well, without a diagnostic log line.
TEST(ServicesDump, TheLeaderboardScreensLoadIsRecordedToo) {
  auto client = std::make_shared<gametest::FakeGamesClient>();
  const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1798128000));
  client->scores = {{"zoe", "50", 50, date, false, 0, false, ""}, {"ann", "12", 12, date, true, 0, false, ""}};
  gametest::Round round(gametest::WithClient(gametest::Options(), client));
  round.session().Frames(2);
  Globals::menu->scr_leaderboard->GetComponent<game::LeaderboardScreen>()->Open();
  round.session().Frames(1);
  const nlohmann::json loaded = app::DumpState(round.engine())["services"]["leaderboard"]["loaded"];
  // The const operator[] of nlohmann::json does not check the index, so the size has to be
  // asserted before the elements are read.
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0]["player"], "zoe");
  EXPECT_EQ(loaded[1]["value"], "12");
  EXPECT_EQ(loaded[1]["date"], eng::FormatDateTime(date));
  EXPECT_FALSE(gametest::Logged(round.engine(), "Got 2 scores"));
}

}  // namespace
