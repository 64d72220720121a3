#pragma once
#include <atomic>
#include <string>
#include <vector>

namespace eng {

// One HTTP request, made with libcurl and waited for. Any thread; nothing is shared between calls.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // sent when not empty (POST)
  long connectSeconds = 5;           // to reach the server
  long totalSeconds = 20;            // for the whole exchange
  // Checked while waiting: set it to give up at once (the game is closing).
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
  long status = 0;  // 0: no answer (offline, refused, timed out, cancelled, refused by the rules)
  std::string body;
  std::string error;    // why there is no answer; empty otherwise
  long retryAfter = 0;  // seconds from a Retry-After header, 0 when none
};

// Certificates are always verified. Plain http:// is refused unless the host is on this machine
// (localhost, 127.0.0.0/8, ::1) or allowPlainHttp is set. Redirects are not followed.
HttpResponse Fetch(const HttpRequest& request, bool allowPlainHttp = false);

// Whether a URL may be used as a score service: http(s), and plain http only to this machine
// unless allowed. On false, why says what is wrong.
bool IsUsableServiceUrl(const std::string& url, bool allowPlainHttp, std::string& why);

// Standard base64 (RFC 4648), with padding.
std::string Base64(const std::string& bytes);

}  // namespace eng
