#pragma once
#include <string>

namespace app::web {

// Whether the page may use `url` as its score service: http:// or https:// with a host and no
// user name or password in it, and plain http:// only to this machine (localhost, 127.0.0.0/8,
// ::1) unless `allowPlainHttp`. On false, `why` says what is wrong.
bool IsUsableServiceUrl(const std::string& url, bool allowPlainHttp, std::string& why);

// The address without the slashes at its end, so that paths can be added to it.
std::string ServiceBase(std::string url);

}  // namespace app::web
