// The desktop's own leaderboard screen, opened from the main menu's leaderboard control.
#include "game/services/LeaderboardScreen.h"

#include <gtest/gtest.h>

#include "app/Autoplayer.h"
#include "app/ReplayVerifier.h"
#include "engine/platform/DesktopGamesService.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/services/GPGSIds.h"
#include "tests/game/services/FakeGamesClient.h"
#include "tests/game/ui/LaunchKit.h"

namespace {

using game::Globals;

game::GameMenu& Menu() { return *Globals::menu; }
bool Shown(const eng::Ref<eng::GameObject>& object) { return object && object->activeSelf(); }

game::LeaderboardScreen& Board() { return *Menu().scr_leaderboard->GetComponent<game::LeaderboardScreen>(); }

// "name|score|date|own" per shown row.
std::vector<std::string> Rows() {
  std::vector<std::string> out;
  for (const auto& row : Board().rows) {
    if (!Shown(row.root)) continue;
    out.push_back(row.name->text() + "|" + row.score->text() + "|" + std::to_string(row.date->text().size()) + "|" +
                  (Shown(row.mark) ? "own" : ""));
  }
  return out;
}

void OpenBoard(gametest::Round& round) {
  Click(round, *round.scene().Find("Canvas/scr_main/btn_leaderboard"));
  ASSERT_TRUE(Shown(Menu().scr_leaderboard));
  EXPECT_FALSE(Shown(Menu().scr_main));
  EXPECT_EQ(Board().status->text(), "Loading...");
  round.session().Frames(1);
}

TEST(LeaderboardScreen, ShowsTheTopEntriesWithDatesAndMarksTheOwnBest) {
  gametest::Launches launches;
  {
    // Two other players on this machine.
    eng::Log log;
    log.SetEcho(false);
    for (const auto& [name, score] : {std::pair{"zoe", 50}, std::pair{"al", 1}}) {
      eng::DesktopGamesService other(eng::DesktopGamesService::PathBeside(launches.prefsPath()), name, log);
      other.Activate();
      other.Authenticate(nullptr);
      other.ReportScore(score, "CgkIo8mX9pYaEAIQAQ", nullptr);
    }
  }
  gametest::Round& round = launches.Next();
  round.LoseAfter(2);
  round.RunUntilMenu();
  ASSERT_EQ(Globals::scoreBest, 4);

  OpenBoard(round);
  const std::string me = eng::DesktopGamesService::LocalUserName();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1. zoe|50|10|", "2. " + me + "|4|10|own", "3. al|1|10|"}));
  EXPECT_EQ(Board().status->text(), "");

  // Escape goes back to the main menu and opens no exit screen.
  PressEscape(round);
  EXPECT_FALSE(Shown(Menu().scr_leaderboard));
  EXPECT_TRUE(Shown(Menu().scr_main));
  EXPECT_FALSE(Shown(Menu().scr_exit));
  EXPECT_EQ(Globals::gameState, game::State::menu);

  // So does the back control; the best survives the next launch.
  OpenBoard(round);
  Click(round, *round.scene().Find("Canvas/scr_leaderboard/btn_back"));
  EXPECT_FALSE(Shown(Menu().scr_leaderboard));
  EXPECT_TRUE(Shown(Menu().scr_main));
  gametest::Round& second = launches.Next();
  second.session().Frames(2);
  OpenBoard(second);
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Rows()[1], "2. " + me + "|4|10|own");
}

TEST(LeaderboardScreen, AnEmptyLeaderboardSaysSoInThePlayersLanguage) {
  for (const auto& [language, text] : {std::pair{"en", "No scores yet"}, std::pair{"ru", "Рекордов пока нет"}}) {
    SCOPED_TRACE(language);
    gametest::Round round(gametest::InLanguage(language));
    round.session().Frames(2);
    Click(round, *round.scene().Find("Canvas/scr_main/btn_leaderboard"));
    round.session().Frames(1);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Board().status->text(), text);
  }
}
}  // namespace

namespace {

TEST(LeaderboardScreen, LongOrMalformedNamesAreCutToFitTheRow) {
  gametest::Round round;
  round.session().Frames(2);
  const std::string cyrillic = "Александр_Великолепный_Третий";  // cut by letters, not bytes
  Board().Fill({{std::string(40, 'x'), "3", 3, {}, false, 0, false, ""},
                {cyrillic, "2", 2, {}, false, 0, false, ""},
                {"\xff\xfe bad", "1", 1, {}, false, 0, false, ""}});
  EXPECT_EQ(Board().rows[0].name->text(), "1. " + std::string(18, 'x') + "\u2026");
  EXPECT_EQ(Board().rows[1].name->text(), "2. Александр_Великоле…");
  EXPECT_EQ(Board().rows[2].name->text(), "3. \xff\xfe bad") << "short names stay as they are; the font shows U+FFFD";
}

// Wide letters and a long score: each text stays inside its own box, so a name never runs into
// the score beside it, and the type stays legible.
TEST(LeaderboardScreen, WideNamesAndLongScoresStayInsideTheirBoxes) {
  gametest::Round round;
  round.session().Frames(2);
  Board().Fill({{std::string(40, 'W'), "1000407", 1000407, {}, false, 0, false, ""},
                {"Christopher Alexander", "9223372036854775807", 1, {}, true, 0, false, ""},
                {"al", "12", 12, {}, false, 0, false, ""}});
  const auto fits = [](const eng::Text& text) {
    return text.PreferredSize().x <= text.GetComponent<eng::RectTransform>()->size().x + 0.5f;
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const game::LeaderboardScreen::Row& row = Board().rows[i];
    EXPECT_GT(row.name->PreferredSize().x, 0.0f);
    EXPECT_TRUE(fits(*row.name)) << row.name->text();
    EXPECT_TRUE(fits(*row.score)) << row.score->text();
    EXPECT_GE(row.name->fontSize, row.nameFontSize * game::LeaderboardScreen::kNameMinScale);
  }
  EXPECT_EQ(Board().rows[0].score->text(), "1000407");
  EXPECT_EQ(Board().rows[1].name->text(), "2. Christopher Alexan\u2026");
  // A short entry keeps its full size, even in a row that held a long one before.
  Board().Fill({{"al", "12", 12, {}, false, 0, false, ""}});
  EXPECT_EQ(Board().rows[0].name->fontSize, Board().rows[0].nameFontSize);
  EXPECT_EQ(Board().rows[0].score->fontSize, Board().rows[0].scoreFontSize);
}

// Rows of the shared board: each says its place, a run being verified says so in place of its
// date, a run that can be watched shows the mark, and pressing the row hands its replay to the
// device's viewer. An offline answer adds the note.
// Without a shared board the player's own best can be watched too: this machine's board keeps the
// replay of each best, and it plays back to the score on the row.
TEST(LeaderboardScreen, TheOwnBestOnThisMachinesBoardCanBeWatched) {
  gametest::Launches launches;
  gametest::Round& round = launches.Next();
  std::vector<std::string> watched;
  round.engine().device().watchReplayHook = [&](std::string bytes) {
    watched.push_back(std::move(bytes));
    return true;
  };
  // Played by input alone, so that the replay plays back the same.
  app::Autoplayer player(app::AutoplayMode::Perfect, 3, 1);
  for (int frame = 0; frame < 3000 && Globals::gameState != game::State::gameOver; ++frame) {
    round.engine().input().BeginFrame();
    player.Apply(round.engine());
    round.engine().Frame(1.0f / 60.0f);
  }
  ASSERT_GT(Globals::scoreBest, 0);
  round.RunUntilMenu();
  OpenBoard(round);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_TRUE(Shown(Board().rows[0].watch));
  Click(round, *Board().rows[0].root);
  round.session().Frames(1);
  ASSERT_EQ(watched.size(), 1u);
  const app::ReplayCheck check = app::VerifyReplay(watched[0]);
  EXPECT_EQ(check.claimedScore, Globals::scoreBest);
  EXPECT_EQ(check.score, Globals::scoreBest) << check.reason;
}

TEST(LeaderboardScreen, SharedBoardRowsShowPlacesPendingRunsAndWatchTheirReplays) {
  auto client = std::make_shared<gametest::FakeGamesClient>();
  gametest::Round round(gametest::WithClient(gametest::Options(), client));
  round.session().Frames(2);
  std::vector<std::string> watched;
  round.engine().device().watchReplayHook = [&](std::string bytes) {
    watched.push_back(std::move(bytes));
    return true;
  };
  Board().Open();
  round.session().Frames(1);
  const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1798128000));
  Board().Fill({{"zoe", "90", 90, date, false, 1, false, "8"},
                {"ann", "12", 12, date, true, 37, false, "31"},
                {"ann", "50", 50, date, true, 0, true, "40"}});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1. zoe|90|10|", "37. ann|12|10|own",
                                              "3. ann|50|" + std::to_string(Board().pendingText.size()) + "|own"}));
  EXPECT_TRUE(Shown(Board().rows[0].watch));
  EXPECT_TRUE(Shown(Board().rows[2].watch)) << "the player's own run being verified is watched as sent";
  EXPECT_EQ(Board().status->text(), "");

  Click(round, *Board().rows[1].root);
  round.session().Frames(1);
  EXPECT_EQ(client->replaysAsked, std::vector<std::string>{"31"});
  EXPECT_EQ(watched, std::vector<std::string>{"replay of 31"});
  EXPECT_TRUE(Board().Watch(2));
  round.session().Frames(1);
  EXPECT_EQ(watched, (std::vector<std::string>{"replay of 31", "replay of 40"}));
  Board().Fill({{"ann", "50", 50, date, true, 0, true, ""}});
  EXPECT_FALSE(Shown(Board().rows[0].watch)) << "not sent yet: the service has nothing to show";
  EXPECT_FALSE(Board().Watch(0));

  round.engine().device().watchReplayHook = nullptr;
  EXPECT_FALSE(Board().Watch(0)) << "no viewer in this build";
  client->offline = true;
  Board().Fill({{"ann", "12", 12, date, true, 0, false, ""}});
  EXPECT_EQ(Board().status->text(), Board().offlineText);
  EXPECT_FALSE(Shown(Board().rows[0].watch));
}

}  // namespace
