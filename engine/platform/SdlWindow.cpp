/*
 * Opens a GLES window through SDL, turns SDL events into engine input and device state, and undoes
 * it all on destruction. The constructor starts video, controllers, window and context in that
 * order and returns early when video, window or context fails, so other methods test window_ or
 * context_ before using them. PumpEvents and WaitWhileInBackground both pass events to
 * HandleEvent, which keeps the focus, minimised and held-pointer state that later events and
 * inBackground() depend on. Pointer positions go from window points through surface pixels to the
 * game's screen.
 */
#include "engine/platform/SdlWindow.h"

#include <SDL.h>
#include <stb_image.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/input/PadBinding.h"
#include "engine/platform/RegularFile.h"
#include "engine/platform/ScreenFit.h"
#include "engine/platform/SdlGlContext.h"
#include "engine/platform/SdlPointerMapping.h"
#include "engine/platform/StoreLink.h"
#include "engine/scene/Engine.h"

namespace eng {

namespace {

// Scancodes name physical key positions, so the keyboard layout does not change which key answers.
// A key without a mapping gives nullopt, which HandleEvent ignores.
std::optional<Key> KeyFor(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return Key::Escape;
    case SDL_SCANCODE_P: return Key::P;
    case SDL_SCANCODE_F11: return Key::F11;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    default: return std::nullopt;
  }
}

// Buttons outside this list, such as the shoulder buttons and stick clicks, give nullopt and are
// dropped by HandleEvent.
std::optional<PadButton> PadButtonFor(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
    default: return std::nullopt;
  }
}

// Null, SDL's answer when no video driver runs, gives false here, so callers have to test for it
// separately.
bool IsOffscreenDriver(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// Hints that must be in place before SDL video starts.
void SetWindowHints() {
  // Touches are read as touches; SDL must not also turn them into mouse clicks (or the reverse).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
}

// A probe that found a display keeps video started for the window that follows: starting it
// again costs a second X connection and input-method set-up (about 50 ms of start-up).
bool g_probeHoldsVideo = false;

// True when a window with this corner and size would show at least a corner's worth on some
// display; a remembered place on a monitor that is gone is not.
bool OnSomeDisplay(int x, int y, int w, int h) {
  const SDL_Rect window{x, y, w, h};
  // A negative display count, SDL's error answer, skips the loop and so counts as being on no
  // display.
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds, overlap;
    // On a single 1920x1080 display at 0,0, a 540x960 window at 1860,0 overlaps by 60 columns and
    // is refused; at 1856,0 it overlaps by 64 and is accepted.
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&window, &bounds, &overlap) && overlap.w >= 64 &&
        overlap.h >= 64)
      return true;
  }
  return false;
}

// The display a window at this place mostly lies on; the first display when it lies on none.
int DisplayFor(int x, int y, int w, int h) {
  const SDL_Rect window{x, y, w, h};
  int best = 0;
  long bestArea = 0;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds, overlap;
    if (SDL_GetDisplayBounds(i, &bounds) != 0 || !SDL_IntersectRect(&window, &bounds, &overlap)) continue;
    const long area = static_cast<long>(overlap.w) * overlap.h;
    // Strictly larger, so on a tie the lower index wins: a 540 wide window at x 1650 across two
    // 1920 wide displays side by side covers 270 columns of each and goes to the first.
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return best;
}

DisplayArea UsableArea(int display) {
  SDL_Rect r{};
  // Usable bounds leave out taskbars and docks; the full bounds are the second choice, and a
  // value-initialised area is returned when both queries fail.
  if (SDL_GetDisplayUsableBounds(display, &r) != 0 && SDL_GetDisplayBounds(display, &r) != 0) return {};
  return {r.x, r.y, r.w, r.h};
}

}  // namespace

// Starts video when it is not running yet, looks at which driver SDL picked, then gives the start
// back, unless the answer is yes and the start is kept for the window that follows.
bool SdlWindow::DisplayAvailable() {
  const bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!started) SetWindowHints();
  if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  bool available = driver != nullptr;
  if (IsOffscreenDriver(driver)) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // An invisible driver counts only when SDL_VIDEODRIVER names the very driver in use and that
    // driver is "offscreen"; "dummy" gives false even when it was asked for.
    available = asked && std::strcmp(asked, driver) == 0 && std::strcmp(driver, "offscreen") == 0;
  }
  if (!started) {
    // At most one start is held, because the window's destructor gives back just one. While it is
    // held, a further probe finds video already started and skips this block.
    if (available && !g_probeHoldsVideo) g_probeHoldsVideo = true;
    else SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return available;
}

SdlWindow::SdlWindow(Log& log, const SdlWindowOptions& options) : log_(log) {
  SetWindowHints();
  // SDL counts the starts of each subsystem, so this adds one to a start held by the probe, and
  // the destructor quits the same flags once for it.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log_.Warning(std::string("Window: SDL video did not start: ") + SDL_GetError());
    return;
  }
  videoStarted_ = true;
  // Controllers are a bonus: without them the window works as before. Those already plugged in
  // arrive as device-added events with the first frame's events.
  controllersStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllersStarted_) log_.Info(std::string("Window: no game controller support: ") + SDL_GetError());
  // Has to come before SDL_CreateWindow, which already uses the attributes to choose the window's
  // pixel format.
  SdlGlContext::RequestGles3Attributes();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  int width = options.width > 0 ? options.width : 540, height = options.height > 0 ? options.height : 960;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  // Both coordinates must be given; with only one of them the window is centred.
  const bool placed = options.x && options.y && OnSomeDisplay(*options.x, *options.y, width, height);
  if (placed) {
    x = *options.x;
    y = *options.y;
  }
  if (options.fitToDisplay) {
    // A window larger than its display would draw (and pay for) pixels nobody sees.
    const int display = placed ? DisplayFor(x, y, width, height) : 0;
    // A centred window has no corner yet, so 0,0 and the first display stand in for the fit and
    // only the fitted size is used. A placed window takes over the fitted corner as well.
    const WindowPlacement fitted = FitToDisplay({placed ? x : 0, placed ? y : 0, width, height}, UsableArea(display));
    width = fitted.width;
    height = fitted.height;
    if (placed) {
      x = fitted.x;
      y = fitted.y;
    }
  }
  window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
  if (!window_) {
    log_.Warning(std::string("Window: cannot open: ") + SDL_GetError());
    return;
  }
  if (!options.iconPath.empty()) SetIcon(options.iconPath);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    // From here window_ is set although IsOpen() is false; the destructor still destroys the
    // window.
    log_.Warning(std::string("Window: no GLES 3.0 context: ") + SDL_GetError());
    return;
  }
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  SetVsync(options.vsync);
  // Comes last because SetFullscreen needs the window to exist and stores its present place and
  // size as the ones to return to.
  if (options.fullscreen) SetFullscreen(true);
}

void SdlWindow::SetVsync(bool on) {
  // The swap interval belongs to the current context, so this window's context is made current
  // first.
  if (!context_ || !MakeCurrent()) return;
  // Adaptive vsync first, plain vsync next; without either the frame limiter paces the loop.
  if (on && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!on) SDL_GL_SetSwapInterval(0);
}

// Tears down dependents first: controllers before their subsystem, context before window, window
// before video. The flags and null checks let it also clean up after a constructor that returned
// early.
SdlWindow::~SdlWindow() {
  for (auto& [id, controller] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
  controllers_.clear();
  if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (context_) {
    if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) {
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (g_probeHoldsVideo) {  // the probe's start of video ends with the window it was kept for
    g_probeHoldsVideo = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

int SdlWindow::drawableWidth() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int SdlWindow::drawableHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

int SdlWindow::windowWidth() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int SdlWindow::windowHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return h;
}

void SdlWindow::UpdateScreenSize(Device& device) {
  const int w = drawableWidth(), h = drawableHeight();
  // A size of zero, as when there is no window, leaves the device's last surface size in place.
  if (w > 0 && h > 0) ApplySurface(device, w, h);
}

void SdlWindow::ApplyDeviceFacts(Device& device) {
  if (!window_) return;
  UpdateScreenSize(device);
  float ddpi = 0.0f;
  const int display = SDL_GetWindowDisplayIndex(window_);
  // Zero means the dpi is unknown: the window has no display index, the query failed, or it
  // reported nothing above zero.
  device.dpi = (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f) ? ddpi : 0.0f;
  // SDL lists the languages by preference and ends the list with an entry whose language is null.
  // Only the first is read, lowercased ("EN" becomes "en"), and an empty list leaves
  // device.language unchanged.
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language && locales[0].language[0]) {
      std::string code = locales[0].language;
      for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      device.language = code;
    }
    SDL_free(locales);
  }
  // None of the three hooks captures this window, so a device that keeps them holds no pointer to
  // it.
  device.openUriHook = [](const std::string& uri) { return SDL_OpenURL(OpenableOffPhone(uri).c_str()) == 0; };
  device.setClipboardHook = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
  device.getClipboardHook = []() {
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    // SDL hands over ownership of the clipboard text, so it is copied into a string and then freed
    // with SDL's own allocator.
    SDL_free(text);
    return copy;
  };
  // Paired with SDL_EnableScreenSaver in the destructor.
  SDL_DisableScreenSaver();
  device.screenSleepAllowed = false;
}

void SdlWindow::OpenController(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    log_.Warning(std::string("Window: cannot open game controller: ") + SDL_GetError());
    return;
  }
  const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (controllers_.count(id)) {  // already open: SDL counts opens, so give this one back
    SDL_GameControllerClose(controller);
    return;
  }
  controllers_[id] = controller;
  const char* name = SDL_GameControllerName(controller);
  log_.Info(std::string("Controller connected: ") + (name ? name : "unnamed"));
}

void SdlWindow::CloseController(int32_t instanceId, Input& input) {
  const auto it = controllers_.find(instanceId);
  // An id that is not in the map, such as that of a controller that failed to open, is ignored.
  if (it == controllers_.end()) return;
  SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
  controllers_.erase(it);
  log_.Info("Controller disconnected");
  // A button held while the cable came out must not stay down.
  for (size_t b = 0; b < static_cast<size_t>(PadButton::Count); ++b)
    if (input.GetPad(static_cast<PadButton>(b))) ReleasePadButton(input, static_cast<PadButton>(b));
}

void SdlWindow::PumpEvents(Engine& engine) {
  // Must come before the polling, since the events below are fed into the input frame that starts
  // here.
  engine.input().BeginFrame();
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event, engine);
}

void SdlWindow::WaitWhileInBackground(Engine& engine, const std::function<void()>& redraw) {
  // Not for ever in one call: a quit asked for another way (a signal) is seen within this time.
  constexpr int kWakeMs = 250;
  while (inBackground() && !engine.quitRequested()) {
    SDL_Event event;
    // A timeout brings no event; going back to the loop head checks quitRequested() again.
    if (!SDL_WaitEventTimeout(&event, kWakeMs)) continue;
    // The continue in this switch belongs to the while loop and so skips HandleEvent. Releases,
    // focus changes and quit requests take the default branch and are handled as usual.
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_FINGERDOWN:
      case SDL_CONTROLLERBUTTONDOWN: continue;  // a press made while the game waits is not kept
      default: break;
    }
    HandleEvent(event, engine);
    // Runs after HandleEvent, so that a new size has already reached the device when redraw draws,
    // and an empty redraw is skipped.
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) && redraw)
      redraw();
  }
}

void SdlWindow::HandleEvent(const SDL_Event& event, Engine& engine) {
  Input& input = engine.input();
  Device& device = engine.device();
  // Window points to surface pixels, then into the game's screen (which bars may flank).
  const auto fromWindow = [&](float x, float y) {
    // In a 540x960 window with a 1080x1920 surface, a click at 270,240 is doubled to 540,480 and
    // flipped to 540,1440 before SurfaceToScreen sees it.
    return SurfaceToScreen(
        device, SdlWindowToScreen(x, y, windowWidth(), windowHeight(), SurfaceWidth(device), SurfaceHeight(device)));
  };
  const auto fromTouch = [&](float x, float y) {
    // SDL reports touches as fractions of the window from 0 to 1, so a window size of 1x1 gives
    // the right scale: 0.5,0.25 on a 1080x1920 surface becomes 540,1440.
    return SurfaceToScreen(device, SdlWindowToScreen(x, y, 1, 1, SurfaceWidth(device), SurfaceHeight(device)));
  };
  switch (event.type) {
    case SDL_QUIT: engine.Quit(); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: engine.Quit(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: UpdateScreenSize(device); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so a held key counts as one press and holding F11 toggles
      // fullscreen once.
      if (event.key.repeat) break;
      if (const auto key = KeyFor(event.key.keysym.scancode)) {
        input.PressKey(*key);
        if (*key == Key::F11) ToggleFullscreen();
      }
      break;
    case SDL_KEYUP:
      if (const auto key = KeyFor(event.key.keysym.scancode)) input.ReleaseKey(*key);
      break;
    // In an added event "which" is a device index, but in a removed event it is the joystick
    // instance id, which is why the controller map is keyed by instance id.
    case SDL_CONTROLLERDEVICEADDED: OpenController(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: CloseController(event.cdevice.which, input); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const auto button = PadButtonFor(event.cbutton.button)) {
        if (event.type == SDL_CONTROLLERBUTTONDOWN) PressPadButton(input, *button);
        else ReleasePadButton(input, *button);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Mouse events that SDL makes out of touches carry SDL_TOUCH_MOUSEID; they are skipped
      // because the finger cases below already handle the touch.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      mouseHeld_ = true;
      input.PointerDown(fromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      // Without a press recorded in mouseHeld_ the release is ignored, so a click whose press was
      // dropped in the background sends no lone PointerUp.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
      mouseHeld_ = false;
      input.PointerUp(fromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    case SDL_MOUSEMOTION:
      // While a finger is the pointer, mouse motion must not pull the position away from it.
      // Otherwise motion is passed on whether or not a button is held.
      if (event.motion.which == SDL_TOUCH_MOUSEID || primaryFinger_ >= 0) break;
      input.PointerMove(fromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      break;
    case SDL_FINGERDOWN:
      if (primaryFinger_ >= 0) break;  // only the first touch is the pointer
      primaryFinger_ = static_cast<int64_t>(event.tfinger.fingerId);
      input.PointerDown(fromTouch(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (static_cast<int64_t>(event.tfinger.fingerId) != primaryFinger_) break;
      input.PointerMove(fromTouch(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (static_cast<int64_t>(event.tfinger.fingerId) != primaryFinger_) break;
      // Frees the pointer for the next touch. A second finger already down does not take over,
      // because only a new SDL_FINGERDOWN claims the pointer.
      primaryFinger_ = -1;
      input.PointerUp(fromTouch(event.tfinger.x, event.tfinger.y));
      break;
    default: break;
  }
}

void SdlWindow::Present() {
  if (window_ && context_) SDL_GL_SwapWindow(window_);
}

bool SdlWindow::MakeCurrent() {
  return window_ && context_ && SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0;
}

void SdlWindow::SetIcon(const std::string& pngPath) {
  // Through the regular-file check: an icon path naming a FIFO or a device must not hold up the window.
  std::string bytes;
  std::string why;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0, channels = 0;
  if (ReadRegularFile(pngPath, bytes, why)) {    // at most 16 MB, so its size fits an int
    stbi_set_flip_vertically_on_load_thread(0);  // the window wants the top row first
    // The final 4 makes stb_image deliver RGBA whatever the file holds, which matches the w * 4
    // bytes per row and the RGBA32 format of the surface below.
    pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w,
                                   &h, &channels, 4);
  }
  if (!pixels) {
    log_.Warning("Window: cannot read the icon '" + pngPath + "'");
    return;
  }
  // The surface borrows these pixels instead of copying them, so they are freed only after the
  // surface is.
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window_, icon);  // SDL copies the pixels
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
}

WindowPlacement SdlWindow::CurrentPlacement() const {
  WindowPlacement p;
  if (!window_) return p;
  SDL_GetWindowPosition(window_, &p.x, &p.y);
  SDL_GetWindowSize(window_, &p.width, &p.height);
  return p;
}

WindowPlacement SdlWindow::placement() const {
  // While fullscreen, the live position and size describe the fullscreen window, so the placement
  // saved by SetFullscreen is reported instead.
  WindowPlacement p = fullscreen_ ? windowed_ : CurrentPlacement();
  p.fullscreen = fullscreen_;
  return p;
}

void SdlWindow::ToggleFullscreen() { SetFullscreen(!fullscreen_); }

void SdlWindow::SetFullscreen(bool want) {
  // Returning when nothing changes also protects windowed_: a second request for fullscreen would
  // otherwise overwrite it with the fullscreen geometry.
  if (!window_ || want == fullscreen_) return;
  if (want) windowed_ = CurrentPlacement();
  // The flag changes only when SDL reports success, so after a failed switch ToggleFullscreen
  // tries the same direction again.
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = want;
  else log_.Warning(std::string("Window: fullscreen switch failed: ") + SDL_GetError());
}

}  // namespace eng
