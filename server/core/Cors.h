#pragma once
#include <httplib.h>

#include <string>
#include <vector>

namespace scores {

// Which web pages may call the API from a browser (cross-origin requests), and the answers that
// tell the browser so. Origins are matched exactly (scheme, host and port, as a browser writes
// its Origin header); the list is empty by default, so that no page at all can use a visitor's
// browser against the service until the operator names the game's own site. Nothing here sends
// credentials: the API's only credential is the bearer token a page sends itself.
class CorsPolicy {
 public:
  // Adds "http(s)://host[:port]" (a trailing slash is dropped, the default port and letter case
  // are written as a browser writes them); false, with why, for anything else ("*", a path).
  bool Allow(const std::string& origin, std::string& why);
  bool Allows(const std::string& origin) const;
  const std::vector<std::string>& origins() const { return origins_; }

  // Answers preflight requests (OPTIONS: 204 for an allowed origin, 403 otherwise) and marks every
  // answer to an allowed origin as readable by it.
  void Mount(httplib::Server& server) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace scores
