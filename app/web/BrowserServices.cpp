#include "app/web/BrowserServices.h"

#include <emscripten.h>

#include <string>

#include "engine/platform/DesktopGamesService.h"
#include "engine/platform/DesktopIntentBridge.h"
#include "engine/platform/Device.h"
#include "engine/platform/StoreLink.h"

namespace app::web {
namespace {

// The opened page gets no handle back to the game's (the feature "noopener" would do that too,
// but then the browser no longer says whether the tab opened).
EM_JS(int, OpenInNewTab, (const char* uri), {
  const opened = window.open(UTF8ToString(uri), "_blank");
  if (!opened) return 0;
  opened.opener = null;
  return 1;
});

EM_JS(void, CopyToClipboard, (const char* text), {
  const value = UTF8ToString(text);
  if (navigator.clipboard && navigator.clipboard.writeText)
    navigator.clipboard.writeText(value).catch((e) => console.warn("Clipboard: " + e));
});

EM_JS(void, ShareOrCopy, (const char* text), {
  const value = UTF8ToString(text);
  const copy = () => {
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(value).catch((e) => console.warn("Clipboard: " + e));
  };
  if (navigator.share) navigator.share({ text: value }).catch((e) => { if (e.name !== "AbortError") copy(); });
  else copy();
});

EM_JS(void, KeepScreenAwake, (), {
  if (navigator.wakeLock && navigator.wakeLock.request)
    navigator.wakeLock.request("screen").catch(() => {});
});

}  // namespace

void InstallBrowserServices(eng::Device& device, const std::string& scoresPath, eng::Log& log) {
  device.openUriHook = [](const std::string& uri) { return OpenInNewTab(eng::OpenableOffPhone(uri).c_str()) != 0; };
  device.setClipboardHook = [](const std::string& text) { CopyToClipboard(text.c_str()); };
  device.getClipboardHook = nullptr;  // the browser reads its clipboard only asynchronously
  // A share goes to the browser's share sheet (or the clipboard); the bridge still records it.
  device.SetAndroidBridge(std::make_unique<eng::DesktopIntentBridge>([](const std::string& text) { ShareText(text.c_str()); }));
  // The local games service, its table in the browser's storage beside the preferences. A
  // browser knows no user name. Each best keeps the replay of its round, to watch it.
  auto local = std::make_shared<eng::DesktopGamesService>(scoresPath, "Player", log);
  local->replayOf = [&device](int64_t score) { return device.RunReplay(score); };
  device.gamesService().SetClient(std::move(local));
  KeepScreenAwake();
  device.screenSleepAllowed = false;
}

void ShareText(const char* text) { ShareOrCopy(text); }

}  // namespace app::web
