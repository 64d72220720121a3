#pragma once

#include <string>

namespace eng {
class Device;
class Log;
}  // namespace eng

namespace app::web {

// The page's answers to the platform services the game asks for: links open in a new tab, the
// clipboard is the browser's (written asynchronously; the game keeps its own copy for reading
// back), a share uses the Web Share API where there is one and the clipboard otherwise, the
// leaderboard is the local games service with its table at `scoresPath` (browser storage), and
// the screen is kept awake where the browser offers a wake lock. `log` must outlive the device.
void InstallBrowserServices(eng::Device& device, const std::string& scoresPath, eng::Log& log);

// Shares a text with the Web Share API where the browser has it, and copies it to the clipboard
// otherwise. Needs the page's user activation (a tap in this frame), as browsers require.
void ShareText(const char* text);

}  // namespace app::web
