// The leaderboard against a fake games service: the exact texts, and a refusing, failing, slow,
// silent or threaded service never changing the game.
#include "game/services/Leaderboard.h"

#include <gtest/gtest.h>

#include "engine/store/PreferencesStore.h"
#include "engine/ui/Text.h"
#include "game/core/GameSettings.h"
#include "game/services/GPGSIds.h"
#include "tests/game/gameplay/RoundFixture.h"
#include "tests/game/services/FakeGamesClient.h"

namespace {

using game::Globals;
using game::State;
using gametest::FakeGamesClient;

std::string Label() { return Globals::leaderboard->txtdebug->text(); }

// A round that ends with `perfect` perfect landings and a miss.
void PlayRound(gametest::Round& round, int perfect) {
  round.LoseAfter(perfect);
  round.RunUntilMenu();
}

TEST(Leaderboard, TheIdentifierIsTheSetting) {
  gametest::Round round;
  EXPECT_EQ(game::GPGSIds::leaderboard_leaderboard, "CgkIo8mX9pYaEAIQAQ");
  EXPECT_EQ(&game::GPGSIds::leaderboard_leaderboard, &game::GameSettings::current.leaderboardId);
}

TEST(Leaderboard, SignInBeforeTheFirstFrameShowsItsResultOnceItArrives) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    auto client = std::make_shared<FakeGamesClient>();
    client->signInOk = ok;
    gametest::Round round(gametest::WithClient(gametest::Options(), client));
    round.session().Frames(1);  // first-frame steps: activate and sign in
    EXPECT_EQ(client->activations, 1);
    EXPECT_EQ(Label(), "") << "an answer lands between frames, never inside one";
    round.session().Frames(1);
    EXPECT_EQ(Label(), ok ? "Login Success" : "Login Failed");
    EXPECT_EQ(Globals::leaderboard->signedIn(), ok);
    round.session().Frames(30);
    EXPECT_EQ(client->activations, 1) << "sign-in happens once per launch";
  }
}

TEST(Leaderboard, ANewBestIsReportedWithTheSettingsIdAndConfirmedOnlyWhenTaken) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    auto client = std::make_shared<FakeGamesClient>();
    client->reportOk = ok;
    gametest::Round round(gametest::WithClient(gametest::Options(), client));
    PlayRound(round, 2);
    ASSERT_EQ(Globals::scoreBest, 4);
    ASSERT_EQ(client->reports.size(), 1u);
    EXPECT_EQ(client->reports[0], std::make_pair(int64_t{4}, std::string("CgkIo8mX9pYaEAIQAQ")));
    EXPECT_EQ(Label(), ok ? "Score Sended Success" : "Login Success");
    ASSERT_EQ(Globals::leaderboard->reports().size(), 1u);
    EXPECT_EQ(Globals::leaderboard->reports()[0].ok, std::optional<bool>(ok));
    // A round below the best reports nothing; a failed report is not resent.
    PlayRound(round, 1);
    EXPECT_EQ(client->reports.size(), 1u);
  }
}

// A refusing, failing, slow, silent or threaded service: the game plays the same, the new best is
// saved locally before any answer, and no frame waits.
TEST(Leaderboard, NoServiceBehaviourChangesTheGameOrLosesTheLocalBest) {
  struct Case {
    const char* name;
    FakeGamesClient::Mode mode;
    bool signInOk, reportOk;
  };
  const Case cases[] = {{"refused", FakeGamesClient::Mode::AtOnce, false, false},
                        {"failing", FakeGamesClient::Mode::AtOnce, true, false},
                        {"slow", FakeGamesClient::Mode::Held, true, true},
                        {"silent", FakeGamesClient::Mode::Never, true, true},
                        {"threaded", FakeGamesClient::Mode::OtherThread, true, true}};
  // The same seed with a perfect service gives the reference run.
  auto reference = [] {
    gametest::Round round(gametest::WithClient(gametest::Options(), std::make_shared<FakeGamesClient>()));
    round.session().Frames(1);
    PlayRound(round, 3);
    return std::make_tuple(Globals::scoreBest, Globals::scoreTotal, round.engine().frame(), Globals::hash);
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = std::make_shared<FakeGamesClient>();
    client->mode = c.mode;
    client->signInOk = c.signInOk;
    client->reportOk = c.reportOk;
    gametest::Round round(gametest::WithClient(gametest::Options(), client));
    // Sign-in has answered before the round: threads race, and a report answer that overtakes the
    // sign-in answer would (rightly) leave the sign-in text on the label.
    round.session().Frames(1);
    client->JoinThreads();
    PlayRound(round, 3);
    EXPECT_EQ(std::make_tuple(Globals::scoreBest, Globals::scoreTotal, round.engine().frame(), Globals::hash),
              reference);
    EXPECT_EQ(round.engine().prefs()->GetInt("BestScore"), 6);
    EXPECT_EQ(Globals::gameState, State::menu);
    // The next round starts as usual.
    round.Start();
    EXPECT_EQ(Globals::gameState, State::game);
    client->JoinThreads();
    const std::string before = Label();
    if (c.mode == FakeGamesClient::Mode::Held) {
      // Seconds later the answers arrive: only the label changes.
      EXPECT_EQ(before, "");
      client->ReleaseHeld();
    }
    EXPECT_EQ(Label(), before) << "answers wait for the frame boundary";
    round.session().Frames(1);
    const bool answered = c.mode != FakeGamesClient::Mode::Never;
    EXPECT_EQ(Label(), !answered     ? ""
                       : !c.signInOk ? "Login Failed"
                       : c.reportOk  ? "Score Sended Success"
                                     : "Login Success");
    EXPECT_EQ(Globals::gameState, State::game);
    EXPECT_EQ(Globals::scoreBest, 6);
  }
}

TEST(Leaderboard, LoadedScoresAreLoggedAsAHeaderAndOneTabbedLineEach) {
  auto client = std::make_shared<FakeGamesClient>();
  const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1798128000));
  client->scores = {{"ann", "12", 12, date, true, 0, false, ""}, {"bob", "7", 7, date, false, 0, false, ""}};
  gametest::Round round(gametest::WithClient(gametest::Options(), client));
  round.session().Frames(2);
  const int best = Globals::scoreBest;
  EXPECT_EQ(Globals::leaderboard->GetMyScores(), 0);
  EXPECT_FALSE(round.engine().log().Contains("Got 2 scores")) << "the scores arrive later";
  round.session().Frames(1);
  EXPECT_TRUE(round.engine().log().Contains("Got 2 scores"));
  EXPECT_EQ(Label(), "Got 2 scores");
  const std::string when = eng::FormatDateTime(date);
  ASSERT_EQ(when.size(), 19u);
  EXPECT_TRUE(round.engine().log().Contains("Leaderboard:\n\tann 12 " + when + "\n\tbob 7 " + when + "\n"));
  EXPECT_EQ(Globals::scoreBest, best) << "loaded scores change nothing";
  EXPECT_EQ(round.engine().prefs()->GetInt("BestScore"), best);

  client->scores.clear();
  Globals::leaderboard->GetMyScores();
  round.session().Frames(1);
  EXPECT_TRUE(round.engine().log().Contains("No scores loaded"));
  EXPECT_EQ(Label(), "Got 2 scores") << "an empty list leaves the label";
}

TEST(Leaderboard, ShowLeaderboardAsksTheServiceForItsScreen) {
  auto client = std::make_shared<FakeGamesClient>();
  gametest::Round round(gametest::WithClient(gametest::Options(), client));
  round.session().Frames(1);
  Globals::leaderboard->ShowLeaderboard();
  EXPECT_EQ(client->screens, 1);
}

}  // namespace
