/*
 * Checks a replay's claimed score by playing it again: the bytes are parsed, matched against the
 * game version and content digest, then fed frame by frame into a fresh GameSession while
 * RoundScore and StateFingerprint follow along. A failed check returns early with `reason` set and
 * the fields known so far. After a full playback, an empty `reason` means the score and any
 * recorded state agreed.
 */
#include "app/ReplayVerifier.h"

#include <chrono>
#include <mutex>

#include "app/ContentDigest.h"
#include "app/GameSession.h"
#include "app/ReplayFile.h"
#include "app/ReplayPlayer.h"
#include "app/RoundScore.h"
#include "app/StateFingerprint.h"

namespace app {

ReplayCheck VerifyReplay(std::string_view bytes, const ReplayLimits& limits) {
  ReplayCheck check;
  std::string error;
  const auto replay = ParseReplay(bytes, error);
  if (!replay) {
    check.reason = error;
    return check;
  }
  check.player = replay->player;
  check.roundPlayer = replay->player;
  // The last change wins: players a then b give b.
  for (const ReplayEvent& e : replay->events)
    if (e.op == ReplayOp::Player) check.roundPlayer = e.text;
  check.claimedScore = replay->claimedScore;
  if (replay->version != ReplayGameVersion()) {
    check.reason = "made by " + replay->version + ", not " + ReplayGameVersion();
    return check;
  }
  if (replay->content != ContentDigest()) {
    check.reason = "made with other content";
    return check;
  }
  check.readable = true;
  if (replay->frames > limits.maxFrames) {
    check.reason = "the replay has " + std::to_string(replay->frames) + " frames, more than the " +
                   std::to_string(limits.maxFrames) + " allowed";
    return check;
  }

  static std::mutex oneAtATime;
  const std::lock_guard<std::mutex> lock(oneAtATime);
  // Taken once the lock is held, so waiting for another playback does not use up maxSeconds.
  const auto started = std::chrono::steady_clock::now();
  SessionOptions so = ReplaySessionOptions(*replay);
  so.record = false;
  so.showsNothing = true;
  GameSession session(so);
  eng::Engine& engine = session.engine();
  ReplayPlayer player(*replay);
  RoundScore rounds;
  StateFingerprint fingerprint;
  std::string stateBefore = fingerprint.Hex();  // before the last frame
  for (int64_t frame = 0; !player.Done(frame); ++frame) {
    // The clock is read only at frames 256, 512 and so on, so a playback can run somewhat past
    // maxSeconds.
    if ((frame & 255) == 0 && frame > 0) {
      const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
      if (spent.count() > limits.maxSeconds) {
        check.frames = frame;
        check.score = rounds.score();
        check.reason =
            "playback stopped after " + std::to_string(limits.maxSeconds) + " s at frame " + std::to_string(frame);
        return check;
      }
    }
    engine.input().BeginFrame();
    const float dt = player.Apply(engine, frame);
    engine.Frame(dt);
    rounds.Update();
    // Must come before Update: with 3 frames, frame 2 takes the fingerprint of frames 0 and 1
    // only.
    if (frame + 1 == replay->frames) stateBefore = fingerprint.Hex();
    fingerprint.Update(engine);
    check.frames = frame + 1;
  }
  check.score = rounds.score();
  check.state = stateBefore;
  // The score is compared first; a replay without a recorded state is judged by score alone.
  if (check.score != check.claimedScore)
    check.reason = "the replay reaches " + std::to_string(check.score) + ", not the " +
                   std::to_string(check.claimedScore) + " it claims";
  else if (!replay->state.empty() && stateBefore != replay->state)
    check.reason = "the replay reaches its score through other states than were recorded";
  return check;
}

}  // namespace app
