#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Facts about the device the game runs on, and the few services it asks of the platform.
// Hosts fill the facts (window size, locale, DPI) and hook the services; headless hosts only record.
class Device {
 public:
  // Screen size in pixels.
  int screenWidth = 540;
  int screenHeight = 960;
  // Dots per inch; 0 when the display does not say.
  float dpi = 0.0f;
  // System language as a lower-case ISO 639-1 code ("en", "ru", "uk", ...).
  std::string language = "en";
  // Whether the screen may dim while the game runs.
  bool screenSleepAllowed = true;

  // Opens a URI with the platform's handler (never a shell). False when it could not.
  bool OpenUri(const std::string& uri);
  void SetClipboardText(const std::string& text);
  std::string GetClipboardText() const;

  // Hooks a host installs; without them the calls are only recorded.
  std::function<bool(const std::string&)> openUriHook;
  std::function<void(const std::string&)> setClipboardHook;
  std::function<std::string()> getClipboardHook;

  // Every URI asked for, in order (tests and the dump read it).
  const std::vector<std::string>& openedUris() const { return openedUris_; }

 private:
  std::vector<std::string> openedUris_;
  std::string clipboard_;
};

}  // namespace eng
