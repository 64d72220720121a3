#include "engine/platform/UserDataDir.h"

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

// "/data/" + "app" must not give "/data//app".
std::string Join(std::string folder, const std::string& name) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.back() != '/') folder += '/';
  return folder + name;
}

// The account's home folder from the user database, for sessions started without $HOME.
std::string AccountHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return {};
  return found->pw_dir;
}

}  // namespace

std::string UserDataDir(std::string_view appName) {
  const std::string app(appName);
  // Relative values are invalid by the XDG rules and must be ignored.
  if (std::string xdg = Environment("XDG_DATA_HOME"); IsAbsolute(xdg)) return Join(xdg, app);
  std::string home = Environment("HOME");
  if (!IsAbsolute(home)) home = AccountHome();
  if (IsAbsolute(home)) return Join(home, ".local/share/" + app);
  return app;
}

}  // namespace eng
