/*
 * Plays seeded games with built-in players, takes replays from the session's recorder and hands
 * them, encoded, to the verifier, which must accept the untouched ones and give a reason for the
 * rest. Two tests drive a bare engine instead, because a player's id shifts the random source that
 * a playback has to reproduce. The loops that play a game keep one order per frame: begin the
 * input frame, let the player act, run the engine, and then, where rounds are counted, ask the
 * watcher.
 */
#include <gtest/gtest.h>

#include "app/Autoplayer.h"
#include "app/GameSession.h"
#include "app/ReplayBinary.h"
#include "app/ReplayRecorder.h"
#include "app/ReplayText.h"
#include "app/ReplayVerifier.h"
#include "app/RoundWatcher.h"
#include "game/core/Globals.h"

namespace {

using app::Replay;
using app::ReplayOp;

struct Recorded {
  Replay best;
  // Collected through the watcher, apart from the recorder, so they can check the claim that
  // `best` carries.
  std::vector<int> scores;  // of each round
};

// Plays `rounds` rounds with a built-in player, recording as the runner does.
Recorded Record(app::AutoplayMode mode, uint64_t seed, int rounds, const std::string& player = "",
                float dt = 1.0f / 60.0f) {
  app::SessionOptions so;
  so.seed = seed;
  // Captured by reference: `player` outlives both the options and the session.
  so.configure = [&](eng::Engine& e) { e.SetPlayerId(player); };
  app::GameSession session(so);
  eng::Engine& engine = session.engine();
  app::Autoplayer autoplayer(mode, 6, seed);
  app::RoundWatcher watcher;
  Recorded out;
  // The cap of 36000 frames, ten minutes at the default step, ends the loop when rounds stop
  // finishing. The result then holds fewer scores than asked for, so callers that depend on the
  // number must check it.
  for (int frame = 0; frame < 60 * 60 * 10 && static_cast<int>(out.scores.size()) < rounds; ++frame) {
    engine.input().BeginFrame();
    autoplayer.Apply(engine);
    engine.Frame(dt);
    app::RoundResult result;
    if (watcher.Update(result)) out.scores.push_back(result.score);
  }
  out.best = session.recorder()->BestRound();
  return out;
}

TEST(ReplayVerifyTest, ARecordedRunPlaysBackToTheScoreOfItsBestRoundInBothForms) {
  const Recorded run = Record(app::AutoplayMode::Random, 5, 4, "player-7");
  ASSERT_EQ(run.scores.size(), 4u);
  const int best = *std::max_element(run.scores.begin(), run.scores.end());
  EXPECT_EQ(run.best.claimedScore, best);
  EXPECT_EQ(run.best.player, "player-7");
  // The verifier is given bytes alone, so it has to tell the binary form from the text form by
  // itself.
  for (const std::string& bytes : {app::EncodeReplayBinary(run.best), app::ReplayToText(run.best)}) {
    const app::ReplayCheck check = app::VerifyReplay(bytes);
    EXPECT_TRUE(check.readable);
    EXPECT_EQ(check.reason, "");
    EXPECT_EQ(check.score, best);
    EXPECT_EQ(check.claimedScore, best);
    EXPECT_EQ(check.frames, run.best.frames);
    EXPECT_EQ(check.player, "player-7");
  }
}

TEST(ReplayVerifyTest, ReplaysThatWereChangedAreRejectedWithAReason) {
  const Recorded run = Record(app::AutoplayMode::Perfect, 3, 1, "alice");
  ASSERT_GE(run.best.claimedScore, 6);
  // The untouched replay has to pass first, or the rejections below would prove nothing about the
  // changes.
  ASSERT_EQ(app::VerifyReplay(app::EncodeReplayBinary(run.best)).reason, "");

  Replay forged = run.best;
  forged.claimedScore += 1;
  Replay stolen = run.best;
  // The presses stay the same, but another id gives other random draws, so they meet a different
  // game.
  stolen.player = "bob";
  Replay tampered = run.best;
  int downs = 0;
  for (auto& e : tampered.events)  // the third press (a jump) one frame later
    if (e.op == ReplayOp::PointerDown && ++downs == 3) {
      ++e.frame;
      break;
    }
  ASSERT_EQ(downs, 3);
  // Moving the press may leave it ahead of an event on its old frame. If it went from frame 40 to
  // 41, it must now follow whatever is left on 40. The stable sort keeps the recorded order within
  // a frame.
  std::stable_sort(tampered.events.begin(), tampered.events.end(),
                   [](const auto& a, const auto& b) { return a.frame < b.frame; });
  Replay otherGame = run.best;
  otherGame.version = "hoplark 0.0.1";

  struct Case {
    const char* name;
    Replay replay;
    bool readable;
    // Text the verifier's reason must contain.
    const char* why;
  };
  const Case cases[] = {
      {"forged claim", forged, true, "it claims"},
      {"stolen by another player", stolen, true, ""},
      {"one press moved a frame", tampered, true, ""},
      {"another game version", otherGame, false, "made by hoplark 0.0.1"},
  };
  for (const Case& c : cases) {
    const app::ReplayCheck check = app::VerifyReplay(app::EncodeReplayBinary(c.replay));
    EXPECT_EQ(check.readable, c.readable) << c.name;
    EXPECT_NE(check.reason, "") << c.name;
    EXPECT_NE(check.reason.find(c.why), std::string::npos) << c.name << ": " << check.reason;
  }
  // The limit is applied before playback: the reason names it, and the frame count stays 0.
  const app::ReplayCheck limited = app::VerifyReplay(app::EncodeReplayBinary(run.best), {.maxFrames = 10});
  EXPECT_NE(limited.reason.find("more than the 10 allowed"), std::string::npos) << limited.reason;
  EXPECT_EQ(limited.frames, 0);
  // The hex escape ends at the "g", which is no hex digit. A following letter from a to f would be
  // taken into it.
  const app::ReplayCheck garbage = app::VerifyReplay("HOPR\x01garbage");
  EXPECT_FALSE(garbage.readable);
  EXPECT_NE(garbage.reason, "");
}

TEST(ReplayVerifyTest, APlayerIdMovesTheRandomSourceAndNoIdLeavesItAlone) {
  // Each call builds a new engine from the same seed, so the id is the one thing that can make two
  // results differ.
  auto draws = [](const char* id, bool set) {
    eng::Engine engine(42);
    if (set) engine.SetPlayerId(id);
    engine.Frame(1.0f / 60.0f);
    return std::vector<uint32_t>{engine.random().NextU32(), engine.random().NextU32()};
  };
  EXPECT_EQ(draws("", true), draws("", false));
  EXPECT_NE(draws("alice", true), draws("", false));
  EXPECT_NE(draws("alice", true), draws("bob", true));
  EXPECT_EQ(draws("alice", true), draws("alice", true));
}

// An id set once frames run waits for a frame the gate allows (the game holds it during a round);
// a playback's id is taken at the next frame whatever the gate says; the last id set wins.
TEST(ReplayVerifyTest, APlayerIdSetDuringARunWaitsForAFrameTheGateAllows) {
  eng::Engine engine(42);
  bool open = false;
  // The gate reads `open` by reference, so changing the local variable opens or shuts it for later
  // frames.
  engine.SetPlayerIdGate([&open] { return open; });
  engine.SetPlayerId("launch");
  EXPECT_EQ(engine.playerId(), "launch") << "before the first frame: at once";
  engine.Frame(1.0f / 60.0f);
  engine.SetPlayerId("alice");
  // Replaces "alice" while she is still waiting, so "bob" is the id bound once the gate opens.
  engine.SetPlayerId("bob");
  EXPECT_EQ(engine.playerId(), "launch");
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(engine.playerId(), "launch") << "held while the gate is shut";
  open = true;
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(engine.playerId(), "bob");
  open = false;
  engine.SetPlayerIdAtNextFrame("carol");
  EXPECT_EQ(engine.playerId(), "bob");
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(engine.playerId(), "carol") << "a playback's id passes the gate";

  // Nothing of a held id reaches the random source until it is bound.
  eng::Engine held(7), none(7);
  bool gate = false;
  held.SetPlayerIdGate([&gate] { return gate; });
  held.Frame(1.0f / 60.0f);
  none.Frame(1.0f / 60.0f);
  held.SetPlayerId("alice");
  held.Frame(1.0f / 60.0f);
  none.Frame(1.0f / 60.0f);
  EXPECT_EQ(held.random().NextU32(), none.random().NextU32());
  gate = true;
  held.Frame(1.0f / 60.0f);
  none.Frame(1.0f / 60.0f);
  EXPECT_NE(held.random().NextU32(), none.random().NextU32());
}

// Two hundred rounds of every kind of player, on uneven frame steps as a window gives them: the
// run replays frame for frame (the fingerprint follows every frame), and so do rounds cut from it.
TEST(ReplayVerifyTest, TwoHundredRoundsOnUnevenFrameStepsReplayFrameForFrame) {
  app::SessionOptions so;
  so.seed = 77;
  app::GameSession session(so);
  eng::Engine& engine = session.engine();
  // A source of its own, so choosing frame steps takes no draws from the engine's random source.
  eng::Random jitter(5);
  const app::AutoplayMode modes[] = {app::AutoplayMode::Perfect, app::AutoplayMode::Good, app::AutoplayMode::Random};
  app::RoundWatcher watcher;
  std::vector<Replay> cuts;
  int rounds = 0;
  for (const app::AutoplayMode mode : modes) {
    app::Autoplayer autoplayer(mode, 4, 11);
    // `rounds` carries over between modes, so the targets are running totals that depend on the
    // enum's values. A last value of 3 gives 210, enough for the 200 asserted below; a value of 2
    // would stop at 140.
    for (int frame = 0; frame < 200000 && rounds < 70 * (static_cast<int>(mode)); ++frame) {
      engine.input().BeginFrame();
      autoplayer.Apply(engine);
      // Mostly a display's frame, now and then a hitch or an odd length.
      const float r = jitter.Value();
      // An r of 0.5 gives 1/60 s, 0.95 draws again for a step between 0.005 and 0.05 s, and 0.98
      // gives 1/30 s.
      const float dt = r < 0.9f ? 1.0f / 60.0f : (r < 0.97f ? jitter.Range(0.005f, 0.05f) : 1.0f / 30.0f);
      engine.Frame(dt);
      app::RoundResult result;
      // The count grows on finished rounds alone, and a cut is taken at rounds 50, 100, 150 and so
      // on. It must be taken here, in the frame that ended the round, because its claim is that
      // round's score.
      if (watcher.Update(result) && ++rounds % 50 == 0) cuts.push_back(session.recorder()->UpToNow(result.score));
    }
  }
  ASSERT_GE(rounds, 200);
  const Replay whole = session.recorder()->WholeRun();
  const app::ReplayCheck check = app::VerifyReplay(app::EncodeReplayBinary(whole), {.maxSeconds = 120.0});
  EXPECT_EQ(check.reason, "");
  EXPECT_EQ(check.frames, whole.frames);
  for (const Replay& cut : cuts) EXPECT_EQ(app::VerifyReplay(app::ReplayToText(cut)).reason, "");
}

TEST(ReplayVerifyTest, AThreeMinuteRoundFitsInSixteenKilobytes) {
  // The braces matter: with empty parentheses this line would declare a function.
  app::GameSession session(app::SessionOptions{});
  eng::Engine& engine = session.engine();
  app::Autoplayer autoplayer(app::AutoplayMode::Perfect, 100000, 1);
  for (int frame = 0; frame < 3 * 60 * 60; ++frame) {
    engine.input().BeginFrame();
    autoplayer.Apply(engine);
    engine.Frame(1.0f / 60.0f);
  }
  // A round that ended early would make the size check below meaningless.
  ASSERT_EQ(game::Globals::gameState, 1) << "the round must last the three minutes";
  const Replay whole = session.recorder()->WholeRun();
  EXPECT_GT(whole.claimedScore, 100);
  // 16384 bytes over 10800 frames is about 1.5 bytes a frame.
  EXPECT_LE(app::EncodeReplayBinary(whole).size(), 16u * 1024u);
  EXPECT_EQ(app::VerifyReplay(app::EncodeReplayBinary(whole)).reason, "");
}

}  // namespace
