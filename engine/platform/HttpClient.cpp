/*
 * Performs one blocking HTTP request through libcurl. Fetch first vets the address with
 * IsUsableServiceUrl, then sets up a fresh handle whose callbacks fill the response while
 * easyPerform runs. A failed transfer leaves its reason in `error`, whereas an HTTP status such as
 * 404 counts as an answer and goes to `status`. Base64 is a separate helper that Fetch does not
 * use.
 */
#include "engine/platform/HttpClient.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "engine/platform/CurlLibrary.h"

namespace eng {

namespace {

// Called once per piece of the body, so it appends. Returning any other count than the one
// received would make curl abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Gets one header line at a time, without a terminating zero, hence the copy. "Retry-After: 120"
// stores 120: the name with its colon is 12 characters and strtol skips the blank. A date in its
// place reads as 0.
size_t ReadHeader(char* data, size_t size, size_t count, void* out) {
  std::string line(data, size * count);
  std::string lower;
  for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.rfind("retry-after:", 0) == 0) *static_cast<long*>(out) = std::strtol(line.c_str() + 12, nullptr, 10);
  return size * count;
}

// A non-zero result makes curl end the transfer with an error. A null flag means the request
// cannot be cancelled.
int Progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
  return flag && flag->load() ? 1 : 0;
}

// The host of an http(s) URL, without brackets around an IPv6 address; empty when there is none.
std::string HostOf(const std::string& url, std::string& scheme) {
  const size_t colon = url.find("://");
  if (colon == std::string::npos) return "";
  scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string rest = url.substr(colon + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') return rest.substr(1, rest.find(']') - 1);
  return rest.substr(0, rest.find(':'));
}

bool IsThisMachine(std::string host) {
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8, written as four decimal parts.
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 0;
  size_t i = 0;
  // Running up to and including size() lets a trailing dot show up as an empty part, so "127.0.0."
  // is refused.
  while (i <= host.size()) {
    const size_t end = host.find('.', i) == std::string::npos ? host.size() : host.find('.', i);
    if (end == i || end - i > 3) return false;
    for (size_t k = i; k < end; ++k)
      if (!std::isdigit(static_cast<unsigned char>(host[k]))) return false;
    // Three digits at most by now, so atoi cannot overflow.
    if (std::atoi(host.substr(i, end - i).c_str()) > 255) return false;
    ++parts;
    i = end + 1;
  }
  // Short forms such as "127.1" do not count.
  return parts == 4;
}

}  // namespace

// `why` is set only when the result is false.
bool IsUsableServiceUrl(const std::string& url, bool allowPlainHttp, std::string& why) {
  std::string scheme;
  const std::string host = HostOf(url, scheme);
  if (host.empty() || (scheme != "http" && scheme != "https")) {
    why = "not an http:// or https:// address";
    return false;
  }
  if (scheme == "http" && !allowPlainHttp && !IsThisMachine(host)) {
    why = "plain http:// is only used to this machine; use https://";
    return false;
  }
  return true;
}

HttpResponse Fetch(const HttpRequest& request, bool allowPlainHttp) {
  HttpResponse response;
  if (!IsUsableServiceUrl(request.url, allowPlainHttp, response.error)) return response;
  const CurlLibrary* lib = CurlLibrary::Get(response.error);
  if (!lib) return response;
  // Cleans the handle up on every return below.
  const std::unique_ptr<CURL, decltype(lib->easyCleanup)> curl(lib->easyInit(), lib->easyCleanup);
  if (!curl) {
    response.error = "no HTTP client";
    return response;
  }
  CURL* c = curl.get();
  lib->easySetopt(c, CURLOPT_URL, request.url.c_str());
  lib->easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect could lead to an address that was never checked above, so it comes back as a plain
  // 3xx answer.
  lib->easySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  lib->easySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  lib->easySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for its timeouts, which would disturb other threads.
  lib->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
  lib->easySetopt(c, CURLOPT_CONNECTTIMEOUT, request.connectSeconds);
  lib->easySetopt(c, CURLOPT_TIMEOUT, request.totalSeconds);
  lib->easySetopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
  lib->easySetopt(c, CURLOPT_WRITEDATA, &response.body);
  lib->easySetopt(c, CURLOPT_HEADERFUNCTION, ReadHeader);
  lib->easySetopt(c, CURLOPT_HEADERDATA, &response.retryAfter);
  lib->easySetopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  lib->easySetopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
  // Curl calls Progress only with this switched off; without it `cancel` would have no effect.
  lib->easySetopt(c, CURLOPT_NOPROGRESS, 0L);
  lib->easySetopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  // CUSTOMREQUEST changes just the method word, so a POST with an empty body needs these options
  // too to be sent as a real POST of length 0.
  if (!request.body.empty() || request.method == "POST") {
    // Curl does not copy these bytes; `request` must stay unchanged until easyPerform returns. The
    // explicit size lets the body contain zero bytes.
    lib->easySetopt(c, CURLOPT_POSTFIELDS, request.body.data());
    lib->easySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_slist* headers = nullptr;
  for (const std::string& header : request.headers) headers = lib->slistAppend(headers, header.c_str());
  // Curl reads the list during the transfer, so it is freed only when Fetch returns.
  const std::unique_ptr<curl_slist, decltype(lib->slistFreeAll)> headerList(headers, lib->slistFreeAll);
  lib->easySetopt(c, CURLOPT_HTTPHEADER, headers);
  const CURLcode code = lib->easyPerform(c);
  if (code != CURLE_OK) {
    response.error = lib->easyStrerror(code);
    // Drops whatever part of the body arrived before the failure.
    response.body.clear();
    return response;
  }
  lib->easyGetinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Three bytes make four digits of six bits each: "Man" is 0x4D616E and gives "TWFu". Writing i +
  // 2 on the left avoids an unsigned wrap on short input.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
  }
  // One or two bytes left over are padded with '=': "M" gives "TQ==" and "Ma" gives "TWE=". Empty
  // input gives an empty string.
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
  }
  return out;
}

}  // namespace eng
