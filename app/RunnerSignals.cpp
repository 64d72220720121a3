#include "app/RunnerSignals.h"

#include <csignal>

namespace app {
namespace {

// Those whose default would end the run without its dump: a terminal that hangs up or a user
// signal ends it like SIGTERM does.
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGUSR1};
constexpr int kCount = sizeof(kStopSignals) / sizeof(kStopSignals[0]);

volatile std::sig_atomic_t received = 0;
struct sigaction previous[kCount] {};

void Note(int signal) { received = signal; }

}  // namespace

RunnerSignals::RunnerSignals() {
  received = 0;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // Back to the default after the first one, so a second signal ends a run that does not stop.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (int i = 0; i < kCount; ++i) sigaction(kStopSignals[i], &action, &previous[i]);
}

RunnerSignals::~RunnerSignals() {
  for (int i = 0; i < kCount; ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
}

int RunnerSignals::Received() const { return received; }

}  // namespace app
