#pragma once
#include "core/VerifyWorker.h"

namespace scores {

// The real check: plays the job's replay headlessly with the game's own code, within the frame
// and time caps, and proves the claim only when the replay is the submitter's and reaches it.
VerifyOutcome VerifyWithGame(const VerifyJob& job, int64_t maxFrames, double maxSeconds);
// False when this build was made without the game's replay checker.
bool GameVerifierAvailable();

}  // namespace scores
