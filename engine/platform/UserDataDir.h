#pragma once
#include <string>
#include <string_view>

namespace eng {

// The folder for this user's data of the named app; not created here. On desktop Linux:
// $XDG_DATA_HOME/<app> when that is an absolute path, else <home>/.local/share/<app>, where home is
// $HOME or the account's home folder; as a last resort <app> relative to the working folder.
// Other platforms (Android: the app's files folder) replace this file.
std::string UserDataDir(std::string_view appName);

}  // namespace eng
