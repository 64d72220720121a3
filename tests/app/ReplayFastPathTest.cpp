// A verification plays replays with nothing drawn, heard or dumped (Engine::showsNothing): no
// decoration, the layout only when a press needs it, physics steps left out while they cannot
// change anything. These tests hold that path to full playback, frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/Autoplayer.h"
#include "app/FloatBits.h"
#include "app/GameSession.h"
#include "app/ReplayBinary.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayRecorder.h"
#include "app/ReplayVerifier.h"
#include "app/RoundScore.h"
#include "app/RoundWatcher.h"
#include "app/StateFingerprint.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/ScreenFit.h"
#include "engine/scene/Transform.h"
#include "game/core/Globals.h"
#include "game/services/Leaderboard.h"

namespace {

using app::Replay;

// Every body of the physics world, cut-off pieces and a tumbling block included (the state
// fingerprint leaves those out): pose, speed, kind and whether it sleeps, bit for bit.
uint64_t BodiesDigest(eng::Engine& engine) {
  uint64_t h = 0xcbf29ce484222325ULL;
  const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ULL; };
  for (const eng::Rigidbody2D* body : engine.scene().FindAll<eng::Rigidbody2D>()) {
    const eng::Vec3 p = body->transform().position();
    for (const float f :
         {p.x, p.y, body->transform().eulerAngles().z, body->velocity().x, body->velocity().y, body->angularVelocity()})
      mix(app::FloatBits(f));
    mix((body->isKinematic() ? 1u : 2u) + (body->isAwake() ? 4u : 0u));
  }
  return h;
}

struct Played {
  std::vector<uint64_t> states;  // the fingerprint after each frame
  std::vector<uint64_t> bodies;  // BodiesDigest after each frame
  int64_t score = 0;
  int rounds = 0;
  int64_t dynamicFrames = 0;       // frames with a body under physics
  std::vector<std::string> board;  // the reports and their answers, then the local board's rows
};

Played Play(const Replay& replay, bool showsNothing) {
  app::SessionOptions so = app::ReplaySessionOptions(replay);
  so.record = false;
  so.showsNothing = showsNothing;
  app::GameSession session(so);
  eng::Engine& engine = session.engine();
  app::ReplayPlayer player(replay);
  app::RoundScore rounds;
  app::StateFingerprint fingerprint;
  Played out;
  for (int64_t frame = 0; !player.Done(frame); ++frame) {
    engine.input().BeginFrame();
    engine.Frame(player.Apply(engine, frame));
    rounds.Update();
    fingerprint.Update(engine);
    out.states.push_back(fingerprint.value());
    out.bodies.push_back(BodiesDigest(engine));
    for (const eng::Rigidbody2D* body : engine.scene().FindAll<eng::Rigidbody2D>())
      if (!body->isKinematic()) {
        ++out.dynamicFrames;
        break;
      }
  }
  out.score = rounds.score();
  out.rounds = rounds.roundsEnded();
  if (game::Leaderboard* board = game::Globals::leaderboard.Get()) {
    for (const game::Leaderboard::Report& r : board->reports())
      out.board.push_back(std::to_string(r.score) + (r.ok ? (*r.ok ? " taken" : " refused") : " unanswered"));
    board->LoadScores([&out](const std::vector<eng::LeaderboardScore>& scores) {
      for (const eng::LeaderboardScore& s : scores)
        out.board.push_back(s.playerId + " " + s.formattedValue + (s.isLocalPlayer ? " own " : " ") + s.run);
    });
    engine.device().answers()->Deliver();
  }
  return out;
}

struct Case {
  const char* name;
  app::AutoplayMode mode;
  int roundLength;  // landings before a perfect or good player misses on purpose
  uint64_t seed;
  int rounds;
  const char* player;
  bool resizes;      // the window changes shape now and then
  bool unevenSteps;  // frame steps as a busy window gives them
};

// Records `c` as the runner does, with or without decoration; returns the whole run.
Replay Record(const Case& c, bool showsNothing) {
  app::SessionOptions so;
  so.seed = c.seed;
  so.showsNothing = showsNothing;
  so.configure = [&](eng::Engine& e) { e.SetPlayerId(c.player); };
  app::GameSession session(so);
  eng::Engine& engine = session.engine();
  app::Autoplayer autoplayer(c.mode, c.roundLength, c.seed);
  app::RoundWatcher watcher;
  eng::Random jitter(c.seed + 1);
  const int shapes[][2] = {{720, 1280}, {1280, 720}, {540, 960}, {600, 800}};
  int ended = 0;
  for (int frame = 0; frame < 60 * 60 * 8 && ended < c.rounds; ++frame) {
    if (c.resizes && frame % 700 == 350) {
      const auto& s = shapes[(frame / 700) % 4];
      eng::ApplySurface(engine.device(), s[0], s[1]);
    }
    engine.input().BeginFrame();
    autoplayer.Apply(engine);
    const float r = jitter.Value();
    const float dt =
        !c.unevenSteps || r < 0.9f ? 1.0f / 60.0f : (r < 0.97f ? jitter.Range(0.005f, 0.05f) : 1.0f / 30.0f);
    engine.Frame(dt);
    app::RoundResult result;
    if (watcher.Update(result)) ++ended;
  }
  EXPECT_EQ(ended, c.rounds) << c.name;
  return session.recorder()->WholeRun();
}

const Case kCases[] = {
    {"perfect", app::AutoplayMode::Perfect, 12, 3, 2, "p-1", false, false},
    {"good, cut pieces", app::AutoplayMode::Good, 10, 8, 3, "p-2", false, false},
    {"random taps", app::AutoplayMode::Random, 0, 5, 4, "p-3", false, true},
    {"lost at once", app::AutoplayMode::Perfect, 0, 9, 2, "p-4", false, false},
    {"screen shape changes", app::AutoplayMode::Good, 8, 13, 3, "p-5", true, false},
    {"shape changes, uneven steps", app::AutoplayMode::Random, 0, 21, 4, "", true, true},
    {"no player id", app::AutoplayMode::Perfect, 30, 34, 1, "", false, true},
};

TEST(ReplayFastPathTest, RecordingWithoutDecorationGivesTheSameReplay) {
  for (const Case& c : kCases) {
    if (!c.resizes && c.mode != app::AutoplayMode::Good) continue;  // the cases with pieces and new shapes
    EXPECT_EQ(app::EncodeReplayBinary(Record(c, true)), app::EncodeReplayBinary(Record(c, false))) << c.name;
  }
}

TEST(ReplayFastPathTest, EveryFrameOfAVerificationIsThatOfAFullPlayback) {
  int64_t dynamicFrames = 0;
  for (const Case& c : kCases) {
    const Replay replay = Record(c, false);
    const Played full = Play(replay, false);
    const Played fast = Play(replay, true);
    ASSERT_EQ(full.states.size(), static_cast<size_t>(replay.frames)) << c.name;
    ASSERT_EQ(fast.states.size(), full.states.size()) << c.name;
    EXPECT_EQ(full.rounds, c.rounds) << c.name;
    EXPECT_EQ(fast.rounds, full.rounds) << c.name;
    EXPECT_EQ(fast.score, full.score) << c.name;
    EXPECT_EQ(full.score, replay.claimedScore) << c.name;
    // The local board is kept in plain memory on the fast way: the same reports, answers and rows.
    EXPECT_EQ(fast.board, full.board) << c.name;
    EXPECT_EQ(full.board.empty(), full.score == 0) << c.name;
    dynamicFrames += full.dynamicFrames;
    for (size_t f = 0; f < full.states.size(); ++f) {
      ASSERT_EQ(fast.states[f], full.states[f]) << c.name << ": the state parts at frame " << f;
      ASSERT_EQ(fast.bodies[f], full.bodies[f]) << c.name << ": the physics parts at frame " << f;
    }
    // And the check the verifiers run reaches the same end.
    const app::ReplayCheck check = app::VerifyReplay(app::EncodeReplayBinary(replay));
    EXPECT_EQ(check.reason, "") << c.name;
    EXPECT_EQ(check.score, full.score) << c.name;
    EXPECT_EQ(check.frames, replay.frames) << c.name;
  }
  EXPECT_GT(dynamicFrames, 1000) << "the cases must put pieces and tumbling blocks under physics";
}

}  // namespace
