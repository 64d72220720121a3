#include "app/RunnerSignals.h"

#include <csignal>

namespace app {
namespace {

volatile std::sig_atomic_t received = 0;
struct sigaction previousTerm {};
struct sigaction previousInt {};

void Note(int signal) { received = signal; }

}  // namespace

RunnerSignals::RunnerSignals() {
  received = 0;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // Back to the default after the first one, so a second signal ends a run that does not stop.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &action, &previousTerm);
  sigaction(SIGINT, &action, &previousInt);
}

RunnerSignals::~RunnerSignals() {
  sigaction(SIGTERM, &previousTerm, nullptr);
  sigaction(SIGINT, &previousInt, nullptr);
}

int RunnerSignals::Received() const { return received; }

}  // namespace app
