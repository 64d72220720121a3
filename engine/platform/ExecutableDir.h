#pragma once
#include <string>

namespace eng {

// The folder that holds the running executable (SDL_GetBasePath), without a trailing slash;
// empty when the platform cannot tell.
std::string ExecutableDir();

}  // namespace eng
