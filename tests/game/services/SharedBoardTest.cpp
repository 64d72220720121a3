// The game on the shared score board: sign-in, a new best with its replay, the board with the
// player's row, the offline note, and a service that never answers holding up no frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/Autoplayer.h"
#include "app/ReplayVerifier.h"
#include "app/StateDump.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/ScoresServiceClient.h"
#include "engine/ui/Text.h"
#include "game/core/Globals.h"
#include "game/services/Leaderboard.h"
#include "game/services/LeaderboardScreen.h"
#include "game/ui/GameMenu.h"
#include "tests/engine/platform/FakeScoresService.h"
#include "tests/game/gameplay/RoundFixture.h"
#include "tests/support/SilentListener.h"

namespace {

using game::Globals;

game::LeaderboardScreen& Board() { return *Globals::menu->scr_leaderboard->GetComponent<game::LeaderboardScreen>(); }

app::SessionOptions OnService(const std::string& url) {
  app::SessionOptions options = gametest::Options();
  options.scoresServer = url;
  return options;
}

// Frames until `done`, at most 10 s of real time: answers come from another thread.
template <class Done>
bool FramesUntil(gametest::Round& round, Done done) {
  for (int i = 0; i < 1000; ++i) {
    round.session().Frames(1);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<std::string> ShownRows() {
  std::vector<std::string> out;
  for (const auto& row : Board().rows)
    if (row.root && row.root->activeSelf())
      out.push_back(row.name->text() + "|" + row.score->text() + "|" + row.date->text());
  return out;
}

TEST(SharedBoard, ANewBestGoesToTheSharedBoardWithItsReplayAndTheBoardShowsIt) {
  enginetest::FakeScoresService service;
  service.Start();
  std::string submitted;
  int best = 0;
  {
    gametest::Round round(OnService(service.url()));
    ASSERT_TRUE(FramesUntil(round, [] { return Globals::leaderboard->signedIn(); }));
    EXPECT_EQ(Globals::leaderboard->txtdebug->text(), "Login Success");
    ASSERT_TRUE(FramesUntil(round, [&] { return round.engine().playerId() == "17"; }));
    const nlohmann::json prefs = app::DumpState(round.engine())["prefs"];
    EXPECT_EQ(prefs["ScoresPlayer"], "17");
    EXPECT_FALSE(prefs.contains(eng::ScoresServiceClient::kTokenKey)) << "the token is never dumped";
    EXPECT_EQ(prefs.dump().find(service.token), std::string::npos);

    // A round played by input alone, as a player would, so that its replay plays back the same.
    app::Autoplayer player(app::AutoplayMode::Perfect, 2, 1);
    for (int frame = 0; frame < 2000 && Globals::gameState != game::State::gameOver; ++frame) {
      round.engine().input().BeginFrame();
      player.Apply(round.engine());
      round.engine().Frame(1.0f / 60.0f);
    }
    best = Globals::scoreBest;
    ASSERT_GT(best, 0);
    ASSERT_TRUE(FramesUntil(round, [&] {
      const std::lock_guard<std::mutex> lock(service.mutex);
      return service.runs.size() == 1;
    }));
    {
      const std::lock_guard<std::mutex> lock(service.mutex);
      EXPECT_EQ(service.runs[0].score, best);
      submitted = enginetest::FromBase64(service.runs[0].replayBase64);
      service.topJson =
          R"([{"rank": 1, "player": "3", "name": "zoe", "score": 90, "date": "2026-12-24T17:05:09Z", "run": "8"}])";
    }
    round.RunUntilMenu();
    Board().Open();
    ASSERT_TRUE(FramesUntil(round, [] { return Board().status->text() != Board().loadingText; }));
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"1. zoe|90|2026-12-24",
                                                     "2. " + eng::DesktopGamesService::LocalUserName() + "|" +
                                                         std::to_string(best) + "|" + Board().pendingText}));
    EXPECT_EQ(Board().status->text(), "");

    // The service away: the local board, with the note.
    service.Stop();
    Board().Open();
    ASSERT_TRUE(FramesUntil(round, [] { return Board().status->text() != Board().loadingText; }));
    EXPECT_EQ(Board().status->text(), Board().offlineText);
    ASSERT_EQ(ShownRows().size(), 1u);
    EXPECT_NE(ShownRows()[0].find("|" + std::to_string(best) + "|"), std::string::npos) << ShownRows()[0];
    // Offline, the best is watched from this machine's own copy of its replay.
    std::string watched;
    round.engine().device().watchReplayHook = [&](std::string bytes) {
      watched = std::move(bytes);
      return true;
    };
    EXPECT_TRUE(Board().rows[0].watch->activeSelf());
    ASSERT_TRUE(Board().Watch(0));
    ASSERT_TRUE(FramesUntil(round, [&] { return !watched.empty(); }));
    EXPECT_EQ(watched, submitted) << "the same run the service got";
    round.engine().device().watchReplayHook = nullptr;
  }
  // What the service got plays back to the claimed score, under the player's id.
  const app::ReplayCheck check = app::VerifyReplay(submitted);
  EXPECT_TRUE(check.readable) << check.reason;
  EXPECT_EQ(check.claimedScore, best);
  EXPECT_EQ(check.score, best) << check.reason;
  EXPECT_EQ(check.roundPlayer, "17");
}

// The round's random source takes the player's id: a sign-in that comes back while a round runs
// applies from the next round, and the round under way stays on this machine's board.
TEST(SharedBoard, ASignInThatComesBackDuringARoundAppliesFromTheNextRound) {
  enginetest::FakeScoresService service;
  service.holdSignIn = true;
  service.Start();
  std::string submitted;
  int best = 0;
  {
    gametest::Round round(OnService(service.url()));
    auto* client = dynamic_cast<eng::ScoresServiceClient*>(round.engine().device().gamesService().client());
    ASSERT_NE(client, nullptr);
    // Played by input alone, so that the replay of the second round plays back the same.
    auto play = [&](app::Autoplayer& player, auto until) {
      for (int frame = 0; frame < 3000 && !until(); ++frame) {
        round.engine().input().BeginFrame();
        player.Apply(round.engine());
        round.engine().Frame(1.0f / 60.0f);
      }
      return until();
    };
    app::Autoplayer first(app::AutoplayMode::Perfect, 2, 1);
    ASSERT_TRUE(play(first, [] { return Globals::gameState == game::State::game; }));
    service.holdSignIn = false;
    // The block waits on the stack while the answer comes.
    ASSERT_TRUE(FramesUntil(round, [&] {
      EXPECT_EQ(round.engine().playerId(), "") << "never mid-round";
      return Globals::leaderboard->signedIn();
    }));
    EXPECT_EQ(client->playerId(), "17");
    round.session().Frames(3);
    EXPECT_EQ(round.engine().playerId(), "") << "still the round begun before the sign-in";
    ASSERT_TRUE(play(first, [] { return Globals::gameState == game::State::gameOver; }));
    ASSERT_GT(Globals::scoreBest, 0);
    EXPECT_TRUE(client->Outbox().empty()) << "the round begun before the sign-in stays on this machine";
    round.RunUntilMenu();
    ASSERT_EQ(Globals::leaderboard->reports().size(), 1u);
    EXPECT_EQ(Globals::leaderboard->reports()[0].ok, true) << "the local board has it";
    round.session().Frames(1);
    EXPECT_EQ(round.engine().playerId(), "17") << "bound between rounds";

    const int firstBest = Globals::scoreBest;
    app::Autoplayer second(app::AutoplayMode::Perfect, 6, 1);
    ASSERT_TRUE(play(second, [&] { return Globals::gameState == game::State::gameOver; }));
    best = Globals::scoreBest;
    ASSERT_GT(best, firstBest);
    ASSERT_TRUE(FramesUntil(round, [&] {
      const std::lock_guard<std::mutex> lock(service.mutex);
      return service.runs.size() == 1;
    }));
    const std::lock_guard<std::mutex> lock(service.mutex);
    EXPECT_EQ(service.runs[0].score, best);
    submitted = enginetest::FromBase64(service.runs[0].replayBase64);
  }
  const app::ReplayCheck check = app::VerifyReplay(submitted);
  EXPECT_EQ(check.score, best) << check.reason;
  EXPECT_EQ(check.reason, "");
  EXPECT_EQ(check.player, "") << "launched before the sign-in";
  EXPECT_EQ(check.roundPlayer, "17");
}

TEST(SharedBoard, AServiceThatNeverAnswersHoldsUpNoFrame) {
  const testsupport::SilentListener listener;
  ASSERT_FALSE(listener.url().empty());
  {
    gametest::Round round(OnService(listener.url()));
    round.session().Frames(5);
    Board().Open();
    // A whole round is played while the sign-in and the board wait for their answers.
    round.LoseAfter(3);
    round.RunUntilMenu();
    EXPECT_EQ(Globals::scoreBest, 6);
    EXPECT_EQ(Board().status->text(), Board().loadingText);
    EXPECT_FALSE(Globals::leaderboard->signedIn()) << "the sign-in is still waiting";
    EXPECT_EQ(Globals::leaderboard->txtdebug->text(), "Score Sended Success") << "the local board has the best";
  }  // closing does not wait for the service either
}

}  // namespace
