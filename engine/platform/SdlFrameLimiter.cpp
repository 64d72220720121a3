#include "engine/platform/SdlFrameLimiter.h"

#include <SDL.h>

namespace eng {

SdlFrameLimiter::SdlFrameLimiter(int fps) : fps_(fps), frequency_(SDL_GetPerformanceFrequency()) {}

float SdlFrameLimiter::WaitForNextFrame() {
  const uint64_t now = SDL_GetPerformanceCounter();
  if (last_ == 0) {
    last_ = now;
    return fps_ > 0 ? 1.0f / static_cast<float>(fps_) : 1.0f / 60.0f;
  }
  if (fps_ > 0) {
    const uint64_t period = frequency_ / static_cast<uint64_t>(fps_);
    const uint64_t due = last_ + period;
    uint64_t t = now;
    // Sleep in whole milliseconds while more than two remain, then yield up to the deadline:
    // SDL_Delay may oversleep by a millisecond or so.
    while (t < due) {
      const uint64_t remainingMs = (due - t) * 1000 / frequency_;
      if (remainingMs > 2) SDL_Delay(static_cast<uint32_t>(remainingMs - 2));
      else SDL_Delay(0);
      t = SDL_GetPerformanceCounter();
    }
  }
  const uint64_t end = SDL_GetPerformanceCounter();
  const float seconds = static_cast<float>(static_cast<double>(end - last_) / static_cast<double>(frequency_));
  last_ = end;
  return seconds;
}

void SdlFrameLimiter::Restart() {
  if (last_ != 0) last_ = SDL_GetPerformanceCounter();
}

}  // namespace eng
