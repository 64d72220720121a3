/*
 * Passes URI and clipboard requests to the host's hooks, keeping its own record of them as well.
 */
#include "engine/platform/Device.h"

#include "engine/platform/DesktopIntentBridge.h"

namespace eng {

// The lambda may keep `this`, since a Device can be neither copied nor moved.
Device::Device()
    : androidBridge_(
          std::make_unique<DesktopIntentBridge>([this](const std::string& text) { SetClipboardText(text); })) {}

void Device::SetAndroidBridge(std::unique_ptr<AndroidBridge> bridge) {
  // Null is ignored, so that androidBridge() can always dereference.
  if (bridge) androidBridge_ = std::move(bridge);
}

bool Device::OpenUri(const std::string& uri) {
  openedUris_.push_back(uri);
  return openUriHook ? openUriHook(uri) : false;
}

void Device::SetClipboardText(const std::string& text) {
  clipboard_ = text;
  if (setClipboardHook) setClipboardHook(text);
}

std::string Device::GetClipboardText() const { return getClipboardHook ? getClipboardHook() : clipboard_; }

}  // namespace eng
