#pragma once
#include <cstdint>

namespace eng {

// The engine clock. Game time is scaled and stands still at time scale 0; frames still run then.
class Time {
 public:
  // Game time in seconds since start, constant within a frame.
  float time() const { return static_cast<float>(time_); }
  // The same clock at full precision, for replaying the engine's own arithmetic (autoplay).
  double timeExact() const { return time_; }
  // Scaled duration of this frame in seconds.
  float deltaTime() const { return delta_; }
  // Unscaled time and frame duration, in seconds.
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  float unscaledDeltaTime() const { return unscaledDelta_; }
  // Length of one physics step in game seconds. Usually 0.02.
  float fixedDeltaTime() const { return fixedDelta_; }
  // Ignored unless positive and finite.
  void setFixedDeltaTime(float dt) { fixedDelta_ = dt > 0.0f && dt < 1.0e30f ? dt : fixedDelta_; }
  float timeScale() const { return timeScale_; }
  // 0 freezes game time; clamped to [0, 100], and anything that is not a number counts as 0.
  void setTimeScale(float scale) {
    timeScale_ = scale >= 0.0f ? (scale < kMaxTimeScale ? scale : kMaxTimeScale) : 0.0f;
  }
  // Frames per second the host aims for; 0 or less means as fast as possible.
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  // Number of the current frame, counted from 0.
  int64_t frameCount() const { return frame_; }
  // Longest real frame the clock accepts, in seconds; longer frames are clamped.
  static constexpr float kMaxDelta = 1.0f / 3.0f;
  static constexpr float kMaxTimeScale = 100.0f;

  // Engine only: starts frame number `frame` that lasted `realDelta` seconds. A negative or broken
  // (NaN) duration counts as 0 so that one bad clock reading cannot poison game time.
  void Advance(int64_t frame, float realDelta) {
    frame_ = frame;
    const float real = realDelta > 0.0f ? (realDelta < kMaxDelta ? realDelta : kMaxDelta) : 0.0f;
    unscaledDelta_ = real;
    unscaledTime_ += real;
    delta_ = real * timeScale_;
    time_ += delta_;
  }

 private:
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  float delta_ = 0.0f;
  float unscaledDelta_ = 0.0f;
  float fixedDelta_ = 0.02f;
  float timeScale_ = 1.0f;
  int targetFrameRate_ = -1;
  int64_t frame_ = -1;
};

}  // namespace eng
