#pragma once
#include <string>
#include <string_view>

namespace eng {

// The folder for this user's data of the named app, from SDL_GetPrefPath (which creates it), without
// a trailing slash. On desktop Linux: $XDG_DATA_HOME/<app>, else $HOME/.local/share/<app>. A relative
// $XDG_DATA_HOME is invalid by the XDG rules and ignored; without $HOME the account's home folder
// from the user database stands in; as a last resort <app> relative to the working folder.
std::string UserDataDir(std::string_view appName);

}  // namespace eng
