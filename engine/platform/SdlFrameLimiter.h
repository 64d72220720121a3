#pragma once
#include <cstdint>

namespace eng {

// Keeps a host loop at a target frame rate (on top of vsync, or instead of it where the driver
// gives none) and measures the real length of each frame.
class SdlFrameLimiter {
 public:
  // fps <= 0: no limit.
  explicit SdlFrameLimiter(int fps = 60);
  void setTargetFps(int fps) { fps_ = fps; }
  int targetFps() const { return fps_; }

  // Sleeps until the next frame is due; returns the real seconds since the previous call
  // (1 / fps on the first).
  float WaitForNextFrame();
  // The next frame is measured from now: after a pause, whose length is no frame's.
  void Restart();

 private:
  int fps_;
  uint64_t last_ = 0;
  uint64_t frequency_;
};

}  // namespace eng
