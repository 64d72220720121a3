#include "engine/platform/Device.h"

namespace eng {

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
