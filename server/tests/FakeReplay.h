#pragma once
#include <string>

#include "core/VerifyQueue.h"

namespace scores::test {

// A stand-in replay for the queue's own tests: "player=P score=N". The check mirrors the game's:
// the replay must be the submitter's and reach the claim.
std::string FakeReplay(const std::string& player, long long score);
VerifyOutcome CheckFakeReplay(const VerifyJob& job);

}  // namespace scores::test
