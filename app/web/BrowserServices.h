#pragma once

namespace eng {
class Device;
}

namespace app::web {

// The page's answers to the platform services the game asks for: links open in a new tab, the
// clipboard is the browser's (written asynchronously; the game keeps its own copy for reading
// back), and the screen is kept awake where the browser offers a wake lock.
void InstallBrowserServices(eng::Device& device);

// Shares a text with the Web Share API where the browser has it, and copies it to the clipboard
// otherwise. Needs the page's user activation (a tap in this frame), as browsers require.
void ShareText(const char* text);

}  // namespace app::web
