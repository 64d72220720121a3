#pragma once
#include "core/VerifyWorker.h"

namespace scores {

// The real check: plays the job's replay headlessly with the game's own code, within the frame
// and time caps, and proves the claim only when the claimed round was played under the
// submitter's id and reaches both the replay's own claim and the submitted one.
VerifyOutcome VerifyWithGame(const VerifyJob& job, int64_t maxFrames, double maxSeconds);

}  // namespace scores
