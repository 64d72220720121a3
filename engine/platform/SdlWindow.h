#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/platform/WindowPlacement.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

class Device;
class Engine;
class Input;
class Log;

struct SdlWindowOptions {
  std::string title = "Hoplark";
  // Window size in points; portrait by default.
  int width = 540;
  int height = 960;
  // Top-left corner in desktop points; unset, or off every display: centred.
  std::optional<int> x;
  std::optional<int> y;
  // A PNG shown as the window's icon; empty: none. An unreadable file logs one warning.
  std::string iconPath;
  bool resizable = true;
  // Wait for the display's refresh on Present (when the driver allows it).
  bool vsync = true;
  // Open without showing it (tests).
  bool hidden = false;
  // Shrink (and move) the window to fit the usable area of the display it opens on: for a
  // remembered place, which may come from a larger display than this one.
  bool fitToDisplay = false;
  // Open fullscreen on that display; the size and place above are where it goes when it leaves.
  bool fullscreen = false;
};

// The desktop and Android host window: a high-DPI aware window with a GLES 3.0 context (the same
// drawing path as WebGL2). With SDL_VIDEODRIVER=offscreen it opens an invisible EGL surface
// instead, which needs no display. The window must outlive the engine that draws into it.
class SdlWindow {
 public:
  // Opens the window and makes its context current; check IsOpen(). Failures are logged once.
  explicit SdlWindow(Log& log, const SdlWindowOptions& options = {});
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool IsOpen() const { return context_ != nullptr; }

  // True when a window can be shown here: SDL video starts with a real display, or the offscreen
  // driver was asked for explicitly (SDL_VIDEODRIVER=offscreen). SDL's silent fall-back to an
  // invisible surface counts as no display.
  static bool DisplayAvailable();

  // Fills the device facts (screen size in drawable pixels, dpi, language), hooks URI opening and
  // the clipboard to SDL, and keeps the screen awake. The app applies command-line overrides after.
  void ApplyDeviceFacts(Device& device);

  // Starts the engine's input frame and feeds it this frame's events: left mouse button and the
  // first touch as the primary pointer (screen pixels, origin bottom-left), Space, Enter (and the
  // keypad's), Escape (and the Android back key), P. F11 toggles fullscreen; closing the window
  // asks the engine to quit.
  // A resize updates the device's screen size. Game controllers are opened as they are plugged in
  // (and those present at start) and closed when pulled out, releasing what they held; their
  // buttons reach the input through the controller binding (PadBinding).
  void PumpEvents(Engine& engine);
  // The window has lost the focus or is minimised (as its events last said; a new window counts
  // as in front until told otherwise).
  bool inBackground() const { return !focused_ || minimized_; }
  // While the window is in the background: sleeps until events come (no busy loop) and handles
  // them, calling `redraw` whenever the window needs its picture again; returns once the window
  // is back in front or the engine was asked to quit. Presses made meanwhile (keys, buttons,
  // touches) are dropped, so the click that brings the window back is no move in the game;
  // releases still reach the input, so that nothing stays held.
  void WaitWhileInBackground(Engine& engine, const std::function<void()>& redraw);
  // Handles one event (PumpEvents calls it for each); public so hosts and tests can inject events.
  void HandleEvent(const SDL_Event& event, Engine& engine);

  // Shows the drawn frame (swaps buffers).
  void Present();
  // Waits for the display's refresh on Present (adaptive where the driver has it), or not at all.
  void SetVsync(bool on);
  bool MakeCurrent();
  void ToggleFullscreen();
  // Fills the display (without changing its mode) or goes back to the window's last place.
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // Where the window is and its size in points, and whether it is fullscreen; while fullscreen,
  // where it was before.
  WindowPlacement placement() const;

  // Size of the GL drawable in pixels (larger than the window's points on high-DPI screens).
  int drawableWidth() const;
  int drawableHeight() const;
  // Size of the window in points (the unit of mouse positions).
  int windowWidth() const;
  int windowHeight() const;

  SDL_Window* handle() const { return window_; }
  // Controllers open now.
  size_t controllerCount() const { return controllers_.size(); }

 private:
  void UpdateScreenSize(Device& device);
  void OpenController(int deviceIndex);
  void CloseController(int32_t instanceId, Input& input);
  void SetIcon(const std::string& pngPath);
  WindowPlacement CurrentPlacement() const;

  Log& log_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool videoStarted_ = false;
  bool fullscreen_ = false;
  bool focused_ = true;
  bool minimized_ = false;
  WindowPlacement windowed_;  // the placement before going fullscreen
  // SDL finger id of the touch acting as the primary pointer; -1 when none is down.
  int64_t primaryFinger_ = -1;
  bool mouseHeld_ = false;
  bool controllersStarted_ = false;
  std::unordered_map<int32_t, void*> controllers_;  // joystick instance id -> SDL_GameController
};

}  // namespace eng
