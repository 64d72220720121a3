#pragma once
#include <string>

namespace eng {

// The form of a link that a desktop or browser can open. An app-store link ("market://details?id=…")
// only opens on a phone with the store app; elsewhere it becomes the store's web page for the same
// app, so a "rate" button still leads somewhere. Any other link is returned unchanged.
std::string OpenableOffPhone(const std::string& uri);

}  // namespace eng
