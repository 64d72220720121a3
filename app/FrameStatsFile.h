#pragma once
#include <cstdio>
#include <string>

namespace app {

// Per-frame timings of a windowed run, one line a frame, so percentiles can be read from any run:
//   frame period_ms cpu_ms present_ms
// period: wall time since the previous frame began; cpu: CPU time the whole process (driver
// threads included) spent over that period; present: wall time from the end of the frame wait
// until the frame was presented (the frame's own work).
class FrameStatsFile {
 public:
  FrameStatsFile() = default;
  ~FrameStatsFile();
  FrameStatsFile(const FrameStatsFile&) = delete;
  FrameStatsFile& operator=(const FrameStatsFile&) = delete;

  // Creates (truncates) the file and writes the header line; false when it cannot be written.
  bool Open(const std::string& path);
  bool isOpen() const { return file_ != nullptr; }
  // Appends one frame; does nothing when not open. Allocation-free.
  void Record(long long frame, double periodMs, double cpuMs, double presentMs);

  // CPU seconds used so far by every thread of this process.
  static double ProcessCpuSeconds();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace app
