/*
 * Builds and tears down a GL context on a hidden window through SDL. Creation runs in a fixed
 * order (video, attributes, window, context, make current), and each failing step logs a warning,
 * undoes what was already started and returns null. The finished object owns the context, the
 * window and one start of SDL's video subsystem, which the destructor gives back in that order.
 */
#include "engine/platform/SdlGlContext.h"

#include <SDL.h>

#include <string>

#include "engine/scene/Log.h"

namespace eng {

void SdlGlContext::RequestGles3Attributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<SdlGlContext> SdlGlContext::CreateOffscreen(Log& log) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");  // the variable still wins
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log.Warning(std::string("Render: no offscreen GL context (video: ") + SDL_GetError() + ")");
    return nullptr;
  }
  // SDL reads these attributes while it creates the window and the context, so they have to be set
  // before both.
  RequestGles3Attributes();
  SDL_Window* window = SDL_CreateWindow("Hoplark offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    log.Warning(std::string("Render: no offscreen GL context (window: ") + SDL_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    log.Warning(std::string("Render: no offscreen GL context (GLES 3.0: ") + SDL_GetError() + ")");
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(window, context);
  return std::unique_ptr<SdlGlContext>(new SdlGlContext(window, context));
}

SdlGlContext::~SdlGlContext() {
  // Unbinds only its own context; if another one is current on this thread, that one stays bound.
  if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlGlContext::MakeCurrent() { return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0; }

}  // namespace eng
