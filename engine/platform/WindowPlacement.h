#pragma once
#include <optional>
#include <string>

namespace eng {

class Log;

// Where a desktop window was and how big, in points, and whether it was fullscreen: what the
// window file in the per-user data folder keeps between launches (never the progress store:
// losing it costs nothing). While fullscreen, the place is the window's before it went fullscreen.
struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 540;
  int height = 960;
  bool fullscreen = false;

  bool operator==(const WindowPlacement&) const = default;
};

// A display's area in desktop points (the part that windows may use).
struct DisplayArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Reads "x=..", "y=..", "width=..", "height=.." lines and an optional "fullscreen=0|1" (files
// written before it existed are windowed). A missing file gives nullopt quietly; an unreadable
// one (not a regular file, too big) or an implausible one (sizes outside 16..16384, positions
// beyond +-100000) gives nullopt with one warning, and the window opens at its default place.
std::optional<WindowPlacement> LoadWindowPlacement(const std::string& path, Log& log);
// Writes the file as every saved file is written (see WriteRegularFile), making its folder if
// needed; false, with one warning, when it cannot (a link, FIFO or folder in its place is left alone).
bool SaveWindowPlacement(const std::string& path, const WindowPlacement& placement, Log& log);

// The placement fitted to a display: a window larger than the area shrinks, keeping its shape,
// until it fits (never below 16 points), and one that sticks out is moved inside. An empty area
// changes nothing.
WindowPlacement FitToDisplay(const WindowPlacement& placement, const DisplayArea& area);

}  // namespace eng
