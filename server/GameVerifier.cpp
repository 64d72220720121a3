#include "GameVerifier.h"

#if __has_include("app/ReplayVerifier.h")
#include "app/ReplayVerifier.h"
#define HOPLARK_HAS_REPLAY_VERIFIER 1
#endif

namespace scores {

#ifdef HOPLARK_HAS_REPLAY_VERIFIER
bool GameVerifierAvailable() { return true; }

VerifyOutcome VerifyWithGame(const VerifyJob& job, int64_t maxFrames, double maxSeconds) {
  app::ReplayLimits limits;
  limits.maxFrames = maxFrames;
  limits.maxSeconds = maxSeconds;
  const app::ReplayCheck check = app::VerifyReplay(job.replay, limits);
  VerifyOutcome out;
  out.frames = check.frames;
  if (!check.readable) {
    out.reason = "replay is unreadable" + (check.reason.empty() ? std::string() : ": " + check.reason);
    return out;
  }
  out.score = check.score;
  if (!check.reason.empty()) {
    out.reason = check.reason;
  } else if (check.player != job.player) {
    out.reason = "replay was played by another player";
  } else if (check.claimedScore != job.claim) {
    out.reason =
        "replay claims " + std::to_string(check.claimedScore) + ", not the submitted " + std::to_string(job.claim);
  } else if (check.score != job.claim) {
    out.reason = "replay reaches " + std::to_string(check.score) + ", not the claimed " + std::to_string(job.claim);
  } else {
    out.verified = true;
  }
  return out;
}
#else
bool GameVerifierAvailable() { return false; }

VerifyOutcome VerifyWithGame(const VerifyJob&, int64_t, double) {
  VerifyOutcome out;
  out.reason = "this build has no replay checker";
  return out;
}
#endif

}  // namespace scores
