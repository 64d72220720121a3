/*
 * Writes a one-line text replay and checks it by parsing that line back, so the format in both
 * functions must change together.
 */
#include "FakeReplay.h"

#include <cstdio>

namespace scores::test {

std::string FakeReplay(const std::string& player, long long score) {
  return "player=" + player + " score=" + std::to_string(score);
}

VerifyOutcome CheckFakeReplay(const VerifyJob& job) {
  char player[64] = {};
  long long score = 0;
  VerifyOutcome out;
  // %63s leaves room for the terminator; a longer name stops the match before the score and counts
  // as unreadable.
  if (std::sscanf(job.replay.c_str(), "player=%63s score=%lld", player, &score) != 2) {
    out.reason = "replay is unreadable";
    return out;
  }
  out.score = score;
  if (job.player != player) out.reason = "replay was played by another player";
  else if (score != job.claim)
    out.reason = "replay reaches " + std::to_string(score) + ", not the claimed " + std::to_string(job.claim);
  else out.verified = true;
  return out;
}

}  // namespace scores::test
