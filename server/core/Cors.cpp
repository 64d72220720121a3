/*
 * Keeps a list of web origins and answers browsers' cross-origin checks from it. Allow brings a
 * configured origin into the form browsers send, so that Allows can compare plain strings. Mount
 * installs two handlers: one answers OPTIONS requests before routing, the other adds the headers
 * to responses.
 */
#include "core/Cors.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace scores {
namespace {

bool AllOf(const std::string& text, const char* allowed) {
  // Empty text fails as well, which the address and port checks rely on.
  return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

}  // namespace

bool CorsPolicy::Allow(const std::string& given, std::string& why) {
  std::string origin = given;
  if (!origin.empty() && origin.back() == '/') origin.pop_back();
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Set up front so that each early return leaves the reason behind; success clears it.
  why = "an origin is http:// or https:// with a host and maybe a port, nothing more: '" + given + "'";
  const bool https = origin.rfind("https://", 0) == 0;
  if (!https && origin.rfind("http://", 0) != 0) return false;
  const std::string rest = origin.substr(https ? 8 : 7);
  std::string host = rest, port;
  // The brackets are handled first, since the address itself contains colons.
  if (!rest.empty() && rest.front() == '[') {  // an IPv6 address
    const size_t close = rest.find(']');
    if (close == std::string::npos || !AllOf(rest.substr(1, close - 1), "0123456789abcdef:.")) return false;
    host = rest.substr(0, close + 1);
    if (close + 1 < rest.size()) {
      if (rest[close + 1] != ':') return false;
      port = rest.substr(close + 2);
      if (port.empty()) return false;
    }
  } else if (const size_t colon = rest.find(':'); colon != std::string::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.empty()) return false;
  }
  if (host.empty() || host == "[]") return false;
  // A path, query or user name brings in characters that neither this set nor the port's digits
  // contain, so it is refused.
  if (host.front() != '[' && !AllOf(host, "abcdefghijklmnopqrstuvwxyz0123456789.-")) return false;
  if (!port.empty()) {
    // The digit and length checks come first, so stoi can neither throw nor overflow.
    if (!AllOf(port, "0123456789") || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535) return false;
    port = std::to_string(std::stoi(port));  // no leading zeros, as a browser writes it
    // Browsers leave the default port out of Origin: https with port 0443 becomes 443 and is
    // dropped.
    if (port == (https ? "443" : "80")) port.clear();
  }
  origin = (https ? "https://" : "http://") + host + (port.empty() ? "" : ":" + port);
  if (!Allows(origin)) origins_.push_back(origin);
  why.clear();
  return true;
}

bool CorsPolicy::Allows(const std::string& origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

void CorsPolicy::Mount(httplib::Server& server) const {
  // The handlers own this copy, so origins must be added before Mount; later ones do not reach the
  // server.
  const CorsPolicy policy = *this;
  server.set_pre_routing_handler([policy](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
    if (!policy.Allows(req.get_header_value("Origin"))) {
      res.status = 403;
      res.set_content(nlohmann::json{{"error", "this origin may not call the service"}}.dump(), "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }
    // The origin header itself is added by the post-routing handler below.
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PATCH");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    res.set_header("Access-Control-Max-Age", "600");
    return httplib::Server::HandlerResponse::Handled;
  });
  // Every answer, errors included, so that a page can read why it was refused (and a 429's wait).
  server.set_post_routing_handler([policy](const httplib::Request& req, httplib::Response& res) {
    if (policy.origins_.empty()) return;
    // Set before the origin check, because a refused origin's answer differs too and must not be
    // reused.
    res.set_header("Vary", "Origin");  // a cache must not hand one origin's answer to another
    const std::string origin = req.get_header_value("Origin");
    if (!policy.Allows(origin)) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    // Scripts cannot read this header across origins unless it is exposed.
    res.set_header("Access-Control-Expose-Headers", "Retry-After");
  });
}

}  // namespace scores
