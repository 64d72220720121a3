/*
 * Copies SDL's base path and trims its trailing slashes, keeping a lone "/".
 */
#include "engine/platform/ExecutableDir.h"

#include <SDL.h>

namespace eng {

std::string ExecutableDir() {
  char* base = SDL_GetBasePath();
  if (!base) return {};
  std::string folder = base;
  // The caller owns SDL's string.
  SDL_free(base);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace eng
