/*
 * Writes one line of timings per frame to a text file and reads the process's CPU clock.
 */
#include "app/FrameStatsFile.h"

#include <ctime>

namespace app {

FrameStatsFile::~FrameStatsFile() {
  if (file_) std::fclose(file_);
}

bool FrameStatsFile::Open(const std::string& path) {
  if (file_) std::fclose(file_);
  // After a failed open the pointer is null, so Record quietly does nothing.
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return false;
  return std::fputs("frame period_ms cpu_ms present_ms\n", file_) >= 0;
}

void FrameStatsFile::Record(long long frame, double periodMs, double cpuMs, double presentMs) {
  if (file_) std::fprintf(file_, "%lld %.3f %.3f %.3f\n", frame, periodMs, cpuMs, presentMs);
}

double FrameStatsFile::ProcessCpuSeconds() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
  // Whole seconds plus nanoseconds: 2 s and 500000000 ns give 2.5.
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace app
