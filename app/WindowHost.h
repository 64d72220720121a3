#pragma once
#include <memory>
#include <string>

#include "app/GameSession.h"

namespace app {

// The real-window host: an SDL2 window with a GLES 3.0 context, its events fed into the engine's
// input, drawing through the render backend, and a frame limiter for the target frame rate.
class WindowHost {
 public:
  // Opens the window; nullptr (with a message on stderr) when there is no display or no GL.
  static std::unique_ptr<WindowHost> Open(int width, int height);
  ~WindowHost();

  // Screen size, density and language of the real device, before the scene is built.
  void ReadDeviceFacts(SessionOptions& options) const;
  // Adds drawing to the session's engine and hooks the device services (URIs, clipboard).
  void Attach(eng::Engine& engine);
  // Feeds this frame's window events; returns the real duration of the last frame in seconds.
  float PumpEvents(eng::Engine& engine);
  // Presents the drawn frame and waits for the target frame rate.
  void Present(eng::Engine& engine);

  struct Impl;

 private:
  explicit WindowHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Draws the current frame offscreen (creating an offscreen context when the run has none) and
// writes it as a PNG. False, with a log warning, when no GL context can be had.
bool SaveScreenshot(eng::Engine& engine, WindowHost* window, const std::string& path);

}  // namespace app
