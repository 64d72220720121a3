/*
 * Decides by text alone, with no name lookup, whether an address can serve as the score service,
 * and trims its end for appending paths. The check splits out scheme, authority and host first,
 * then tests them in turn, and the first failed test sets the reason.
 */
#include "app/web/ServiceUrl.h"

#include <cctype>

namespace app::web {
namespace {

std::string Lower(std::string text) {
  // The unsigned char cast is needed because std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// 127.0.0.0/8 written as four decimal parts.
bool IsLoopbackV4(const std::string& host) {
  int parts = 0;
  size_t i = 0;
  // Using <= lets a trailing dot be seen as an empty part and refused: "127.0.0." has size 8 and
  // comes back with i = 8.
  while (i <= host.size()) {
    size_t end = host.find('.', i);
    if (end == std::string::npos) end = host.size();
    // At most three digits a part also keeps value from overflowing.
    if (end == i || end - i > 3) return false;
    int value = 0;
    for (size_t k = i; k < end; ++k) {
      if (!std::isdigit(static_cast<unsigned char>(host[k]))) return false;
      value = value * 10 + (host[k] - '0');
    }
    if (value > 255 || (parts == 0 && value != 127)) return false;
    ++parts;
    i = end + 1;
  }
  return parts == 4;
}

}  // namespace

bool IsUsableServiceUrl(const std::string& url, bool allowPlainHttp, std::string& why) {
  const size_t colon = url.find("://");
  const std::string scheme = colon == std::string::npos ? "" : Lower(url.substr(0, colon));
  std::string authority = colon == std::string::npos ? "" : url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  std::string host = authority;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    // Brackets are dropped and the port ignored: "[::1]:8080" gives "::1"; an unclosed bracket
    // gives an empty host, refused below.
    host = close == std::string::npos ? "" : host.substr(1, close - 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  host = Lower(host);
  if ((scheme != "http" && scheme != "https") || host.empty()) {
    why = "not an http:// or https:// address";
    return false;
  }
  // The service's paths go after the address.
  if (url.find_first_of("?#") != std::string::npos) {
    why = "an address with a query or fragment in it";
    return false;
  }
  // A browser refuses to fetch such an address, and a password would end up in the log.
  if (authority.find('@') != std::string::npos) {
    why = "an address with a user name or password in it";
    return false;
  }
  if (scheme == "http" && !allowPlainHttp && host != "localhost" && host != "::1" && !IsLoopbackV4(host)) {
    why = "plain http:// is only used to this machine; use https://";
    return false;
  }
  return true;
}

std::string ServiceBase(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace app::web
