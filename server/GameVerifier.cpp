#include "GameVerifier.h"

#include "app/ReplayVerifier.h"

namespace scores {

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
  // The id the claimed round ran under is what its seed was mixed with: a player who signed in
  // mid-run has an empty launch id and their own id from the sign-in on.
  if (check.roundPlayer != job.player) {
    out.reason = "replay was played by another player";
  } else if (check.claimedScore != job.claim) {
    out.reason =
        "replay claims " + std::to_string(check.claimedScore) + ", not the submitted " + std::to_string(job.claim);
  } else if (!check.reason.empty()) {
    out.reason = check.reason;
  } else if (check.score != job.claim) {
    out.reason = "replay reaches " + std::to_string(check.score) + ", not the claimed " + std::to_string(job.claim);
  } else {
    out.verified = true;
  }
  return out;
}

}  // namespace scores
