#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Engine.h"

namespace app {

// The real-window host: an SDL2 window with a GLES 3.0 context, its events fed into the engine's
// input, drawing through the render backend (which presents), and a frame limiter at the engine's
// target frame rate.
class WindowHost {
 public:
  // Opens the window; nullptr (with a message on stderr) when there is no display or no GL.
  // Without a size asked for, the window opens where and as big as it was when last closed (the
  // window file in the per-user data folder), fullscreen if it was, fitted to the display it opens
  // on; else 540 x 960 centred. A size asked for opens windowed. `fullscreen`, when given, wins
  // over both. Closing the window saves its place. `startedAt` is when the process began its
  // work: the log says how long the first frame took.
  static std::unique_ptr<WindowHost> Open(
      std::optional<int> width, std::optional<int> height,
      std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now(),
      std::optional<bool> fullscreen = std::nullopt);
  ~WindowHost();
  // The window file: <user data folder>/window.cfg.
  static std::string PlacementPath();

  // Puts the real device's facts (screen, density, language) and services (URIs, clipboard,
  // screen kept awake) into the engine, before the scene is built.
  void ApplyDeviceFacts(eng::Engine& engine);
  // Adds drawing into the window to the engine.
  void Attach(eng::Engine& engine);
  // Waits for the frame to be due, feeds the window's events; returns the frame's step: the real
  // frame length, snapped to a common display frame when close to one (SnapFrameStep).
  // The call after the first frame logs "First frame presented after N ms". While the window is
  // unfocused or minimised (desktop) it does not return: the game pauses, its sound too, and the
  // window keeps its last picture; the frame after it comes back is as long as the one before.
  float PumpEvents(eng::Engine& engine);

  // The window fills its display (F11 switches; closing the window remembers it).
  bool fullscreen() const;

  // Caps the frame rate at `fps` whatever the game asks; 0 is uncapped and turns vsync off too.
  // Without a call the engine's target frame rate rules.
  void SetMaxFps(int fps);
  // Writes each frame's timings to `path` from now on (see FrameStatsFile); false when the file
  // cannot be created.
  bool RecordFrameStats(const std::string& path);

  struct Impl;

 private:
  explicit WindowHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Draws the current frame offscreen (making an offscreen context when the run has no drawing)
// and writes it as a PNG. False, with a log warning, when no GL context can be had.
bool SaveScreenshot(eng::Engine& engine, const std::string& path);

}  // namespace app
