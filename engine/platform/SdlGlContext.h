#pragma once
#include <memory>

struct SDL_Window;

namespace eng {

class Log;

// A GLES 3.0 context of its own on a hidden 16x16 window: for drawing only into render textures
// (screenshots of headless runs, tests). When SDL video is not started yet, the offscreen video
// driver is asked for (EGL, no display needed) unless SDL_VIDEODRIVER names another.
class SdlGlContext {
 public:
  // Null, after one warning in the log, when no context can be made.
  static std::unique_ptr<SdlGlContext> CreateOffscreen(Log& log);
  ~SdlGlContext();
  SdlGlContext(const SdlGlContext&) = delete;
  SdlGlContext& operator=(const SdlGlContext&) = delete;

  bool MakeCurrent();

  // Sets the attributes of a GLES 3.0 context with an RGBA8 default framebuffer.
  static void RequestGles3Attributes();

 private:
  SdlGlContext(SDL_Window* window, void* context) : window_(window), context_(context) {}
  SDL_Window* window_;
  void* context_;  // SDL_GLContext
};

}  // namespace eng
