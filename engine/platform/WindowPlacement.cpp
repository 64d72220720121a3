/*
 * Turns a window placement into short key=value text and back, and fits a placement to a display.
 * Loading is all or nothing: one bad line, unknown key, missing value or out-of-range number
 * discards the whole file, so a caller gets either a fully checked placement or nullopt. Fitting
 * does no file work, so it can be applied to a loaded placement once the display's area is known.
 */
#include "engine/platform/WindowPlacement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/platform/RegularFile.h"
#include "engine/scene/Log.h"

namespace eng {
namespace {

constexpr int kMinSize = 16;
constexpr int kMaxSize = 16384;
constexpr int kMaxOffset = 100000;
constexpr std::size_t kMaxFileBytes = 4096;  // five short lines; anything bigger is not ours

// from_chars accepts no leading space or plus sign, and the end check refuses leftovers: "12"
// parses, while "12px", an empty value and a number too large for int fail.
bool ParseInt(const std::string& text, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::optional<WindowPlacement> LoadWindowPlacement(const std::string& path, Log& log) {
  std::error_code error;
  // With the error_code overload a failed lookup counts as absent instead of throwing.
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  const auto warn = [&](const std::string& why) {
    log.Warning("Window: ignoring '" + path + "': " + why);
    return std::nullopt;
  };
  std::string text, why;
  if (!ReadRegularFile(path, text, why, kMaxFileBytes)) return warn(why);
  WindowPlacement p;
  // One flag for each required key, in the order of `keys` below. A repeated key overwrites the
  // field, so its last value counts.
  bool seen[4] = {};
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const auto eq = line.find('=');
    int value = 0;
    if (eq == std::string::npos || !ParseInt(line.substr(eq + 1), value)) return warn("bad line");
    const std::string key = line.substr(0, eq);
    if (key == "fullscreen") {
      if (value != 0 && value != 1) return warn("bad line");
      p.fullscreen = value == 1;
      continue;
    }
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
  // The error is not examined here: if the folder cannot be made, the write below fails and gives
  // the warning.
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  std::ostringstream text;
  text << "x=" << placement.x << "\ny=" << placement.y << "\nwidth=" << placement.width
       << "\nheight=" << placement.height << "\nfullscreen=" << (placement.fullscreen ? 1 : 0) << "\n";
  std::string why;
  if (!WriteRegularFile(path, text.str(), why)) {
    log.Warning("Window: cannot save its place to '" + path + "': " + why);
    return false;
  }
  return true;
}

WindowPlacement FitToDisplay(const WindowPlacement& placement, const DisplayArea& area) {
  if (area.width <= 0 || area.height <= 0) return placement;
  WindowPlacement p = placement;
  // One factor for both sides keeps the shape, and the 1.0 prevents enlarging: 1000x2000 in a
  // 1920x1000 area gives min(1, 1.92, 0.5) = 0.5, so 500x1000.
  const double scale =
      std::min({1.0, static_cast<double>(area.width) / p.width, static_cast<double>(area.height) / p.height});
  if (scale < 1.0) {
    p.width = std::clamp(static_cast<int>(std::floor(p.width * scale)), kMinSize, area.width);
    p.height = std::clamp(static_cast<int>(std::floor(p.height * scale)), kMinSize, area.height);
  }
  // Inside the area where it fits; a window smaller than 16 points' area keeps its corner.
  p.x = std::clamp(p.x, area.x, std::max(area.x, area.x + area.width - p.width));
  // The max keeps the upper bound from falling below the lower one. In an area 1000 high starting
  // at 0, a window 400 high at y 900 moves to 600.
  p.y = std::clamp(p.y, area.y, std::max(area.y, area.y + area.height - p.height));
  return p;
}

}  // namespace eng
