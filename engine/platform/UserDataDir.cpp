#include "engine/platform/UserDataDir.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace eng {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// "/data/" + "app" must not give "/data//app".
std::string Join(const std::string& folder, const std::string& name) {
  std::string joined = WithoutTrailingSlash(folder);
  if (joined.back() != '/') joined += '/';
  return joined + name;
}

// The account's home folder from the user database, for sessions started without $HOME.
std::string AccountHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return {};
  return found->pw_dir;
}

// SDL's answer, when the environment is one SDL reads the XDG way: it takes a set but empty or
// relative $XDG_DATA_HOME as given (and would create "/app" or a folder in the working folder), and
// gives up without $HOME.
std::string PrefPathFromSdl(const std::string& app) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && !IsAbsolute(xdg)) return {};
  if (!xdg && !IsAbsolute(Environment("HOME"))) return {};
  char* path = SDL_GetPrefPath("", app.c_str());
  if (!path) return {};
  std::string folder = WithoutTrailingSlash(path);
  SDL_free(path);
  return folder;
}

}  // namespace

std::string UserDataDir(std::string_view appName) {
  const std::string app(appName);
  if (std::string folder = PrefPathFromSdl(app); IsAbsolute(folder)) return folder;
  if (std::string xdg = Environment("XDG_DATA_HOME"); IsAbsolute(xdg)) return Join(xdg, app);
  std::string home = Environment("HOME");
  if (!IsAbsolute(home)) home = AccountHome();
  if (IsAbsolute(home)) return Join(home, ".local/share/" + app);
  return app;
}

}  // namespace eng
