#pragma once
#include <optional>
#include <string>

namespace eng {

class Log;

// Where a desktop window was and how big, in points: what the window file in the per-user data
// folder keeps between launches (never the progress store: losing it costs nothing).
struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 540;
  int height = 960;

  bool operator==(const WindowPlacement&) const = default;
};

// Reads "x=..", "y=..", "width=..", "height=.." lines. A missing file gives nullopt quietly; an
// unreadable or implausible one (sizes outside 16..16384, positions beyond +-100000) gives nullopt
// with one warning, and the window opens at its default place.
std::optional<WindowPlacement> LoadWindowPlacement(const std::string& path, Log& log);
// Writes the file, making its folder if needed; false, with one warning, when it cannot.
bool SaveWindowPlacement(const std::string& path, const WindowPlacement& placement, Log& log);

}  // namespace eng
