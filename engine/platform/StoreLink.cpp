/*
 * Swaps the prefix of a store link for the web page's and keeps everything after the question
 * mark.
 */
#include "engine/platform/StoreLink.h"

namespace eng {

std::string OpenableOffPhone(const std::string& uri) {
  static const std::string kMarket = "market://details?";
  static const std::string kStorePage = "https://play.google.com/store/apps/details?";
  if (uri.compare(0, kMarket.size(), kMarket) != 0) return uri;
  return kStorePage + uri.substr(kMarket.size());
}

}  // namespace eng
