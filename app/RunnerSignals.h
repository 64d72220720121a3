#pragma once

namespace app {

// While one lives, SIGTERM, SIGINT, SIGHUP and SIGUSR1 no longer kill the process: they are noted,
// and the headless run stops at the end of its frame, writes its dump and trace and closes the
// store. A second signal of the same kind kills at once, as usual, in case the shutdown hangs.
// One at a time per process.
class RunnerSignals {
 public:
  RunnerSignals();
  ~RunnerSignals();
  RunnerSignals(const RunnerSignals&) = delete;
  RunnerSignals& operator=(const RunnerSignals&) = delete;

  // The signal that asked to stop, or 0.
  int Received() const;
};

}  // namespace app
