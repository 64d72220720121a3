#include "engine/platform/WindowPlacement.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/scene/Log.h"

namespace eng {
namespace {

constexpr int kMinSize = 16;
constexpr int kMaxSize = 16384;
constexpr int kMaxOffset = 100000;
constexpr std::uintmax_t kMaxFileBytes = 4096;  // four short lines; anything bigger is not ours

bool ParseInt(const std::string& text, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::optional<WindowPlacement> LoadWindowPlacement(const std::string& path, Log& log) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  const auto warn = [&](const std::string& why) {
    log.Warning("Window: ignoring '" + path + "': " + why);
    return std::nullopt;
  };
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxFileBytes) return warn("not a window file");
  std::ifstream in(path);
  if (!in) return warn("cannot read it");
  WindowPlacement p;
  bool seen[4] = {};
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const auto eq = line.find('=');
    int value = 0;
    if (eq == std::string::npos || !ParseInt(line.substr(eq + 1), value)) return warn("bad line");
    const std::string key = line.substr(0, eq);
    const char* keys[4] = {"x", "y", "width", "height"};
    int* fields[4] = {&p.x, &p.y, &p.width, &p.height};
    bool known = false;
    for (int i = 0; i < 4; ++i)
      if (key == keys[i]) {
        *fields[i] = value;
        seen[i] = known = true;
      }
    if (!known) return warn("unknown key '" + key + "'");
  }
  if (!(seen[0] && seen[1] && seen[2] && seen[3])) return warn("missing values");
  const auto sizeOk = [](int v) { return v >= kMinSize && v <= kMaxSize; };
  const auto offsetOk = [](int v) { return v >= -kMaxOffset && v <= kMaxOffset; };
  if (!sizeOk(p.width) || !sizeOk(p.height) || !offsetOk(p.x) || !offsetOk(p.y)) return warn("values out of range");
  return p;
}

bool SaveWindowPlacement(const std::string& path, const WindowPlacement& placement, Log& log) {
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  std::ostringstream text;
  text << "x=" << placement.x << "\ny=" << placement.y << "\nwidth=" << placement.width
       << "\nheight=" << placement.height << "\n";
  std::ofstream out(path, std::ios::trunc);
  out << text.str();
  out.close();
  if (!out) {
    log.Warning("Window: cannot save its place to '" + path + "'");
    return false;
  }
  return true;
}

}  // namespace eng
