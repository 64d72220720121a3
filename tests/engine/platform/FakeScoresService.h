#pragma once
// A stand-in for the score service on loopback, with the answers the client relies on and a
// record of what it was sent. Runs on its own thread between Start() and Stop().
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

// Standard base64 back to bytes (what the service does with a submitted replay).
inline std::string FromBase64(const std::string& text) {
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = c ? std::strchr(digits, c) : nullptr;
    if (!at) continue;  // padding
    bits = bits << 6 | static_cast<unsigned>(at - digits);
    if ((count += 6) >= 8) out += static_cast<char>((bits >> (count -= 8)) & 0xff);
  }
  return out;
}

class FakeScoresService {
 public:
  struct Run {
    std::string leaderboard;
    int64_t score = 0;
    std::string replayBase64;
  };

  ~FakeScoresService() { Stop(); }

  // Listens on `host` (a loopback address) at `port` (0: any free one); returns the port.
  int Start(int port = 0, const std::string& host = "127.0.0.1") {
    Stop();
    host_ = host;
    server_ = std::make_unique<httplib::Server>();
    Routes(*server_);
    port_ = port ? (server_->bind_to_port(host, port) ? port : -1) : server_->bind_to_any_port(host);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (port_ > 0 && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
  }
  void Stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
  }
  std::string url() const { return "http://" + host_ + ":" + std::to_string(port_); }

  // What the next submissions are answered before one is taken: e.g. {503, 503, 429}.
  std::vector<int> failFirst;
  int retryAfter = 0;  // seconds sent with a 429
  // While set, a sign-in is answered only once it is cleared again (at most 10 s later).
  std::atomic<bool> holdSignIn{false};

  std::mutex mutex;  // guards everything below
  int registrations = 0;
  std::string registeredName;
  int renames = 0;  // PATCH /v1/players/me with the right token
  std::string renamedTo;
  int submissions = 0;                      // every POST /v1/runs that reached the service
  std::vector<Run> runs;                    // distinct runs taken, in order; the id is index + 1
  std::vector<std::string> authorizations;  // Authorization headers of submissions
  std::string token = std::string(64, 'a');
  std::string player = "17";
  std::string registerJson;  // the sign-in's answer; empty: the player and the token below
  std::string topJson = "[]";
  std::map<std::string, std::string> aroundJson;  // by player id
  std::map<std::string, std::string> runStatus;   // by run id; "pending" when missing, 404 for "unknown"
  std::string runJson;                            // every run's answer, when set

 private:
  static void Json(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json");
  }

  void Routes(httplib::Server& s) {
    s.Post("/v1/players", [this](const httplib::Request& req, httplib::Response& res) {
      for (int i = 0; holdSignIn && i < 2000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const std::lock_guard<std::mutex> lock(mutex);
      ++registrations;
      registeredName = nlohmann::json::parse(req.body, nullptr, false).value("name", "");
      Json(res, 201, registerJson.empty() ? nlohmann::json{{"player", player}, {"token", token}}.dump() : registerJson);
    });
    s.Patch("/v1/players/me", [this](const httplib::Request& req, httplib::Response& res) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (req.get_header_value("Authorization") != "Bearer " + token) return Json(res, 401, R"({"error": "who"})");
      ++renames;
      renamedTo = nlohmann::json::parse(req.body, nullptr, false).value("name", "");
      Json(res, 200, nlohmann::json{{"player", player}, {"name", renamedTo}}.dump());
    });
    s.Post("/v1/runs", [this](const httplib::Request& req, httplib::Response& res) {
      const std::lock_guard<std::mutex> lock(mutex);
      ++submissions;
      authorizations.push_back(req.get_header_value("Authorization"));
      if (!failFirst.empty()) {
        const int status = failFirst.front();
        failFirst.erase(failFirst.begin());
        if (status == 429) res.set_header("Retry-After", std::to_string(retryAfter));
        Json(res, status, R"({"error": "not now"})");
        return;
      }
      if (req.get_header_value("Authorization") != "Bearer " + token) {
        Json(res, 401, R"({"error": "who are you"})");
        return;
      }
      const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
      const Run run{body.value("leaderboard", ""), body.value("score", int64_t{-1}), body.value("replay", "")};
      size_t id = 0;
      while (id < runs.size() && !(runs[id].replayBase64 == run.replayBase64 && runs[id].score == run.score)) ++id;
      if (id == runs.size()) runs.push_back(run);  // the same replay and claim again is the same run
      Json(res, 202, nlohmann::json{{"run", std::to_string(id + 1)}, {"status", "pending"}}.dump());
    });
    s.Get(R"(/v1/leaderboards/([^/]+)/top)", [this](const httplib::Request&, httplib::Response& res) {
      const std::lock_guard<std::mutex> lock(mutex);
      Json(res, 200, topJson);
    });
    s.Get(R"(/v1/leaderboards/([^/]+)/around/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::lock_guard<std::mutex> lock(mutex);
      const auto it = aroundJson.find(req.matches[2]);
      if (it == aroundJson.end()) Json(res, 404, R"({"error": "no run"})");
      else Json(res, 200, it->second);
    });
    s.Get(R"(/v1/runs/(\d+)/replay)", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 200;
      res.set_content("replay of run " + std::string(req.matches[1]), "application/octet-stream");
    });
    s.Get(R"(/v1/runs/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!runJson.empty()) return Json(res, 200, runJson);
      const auto it = runStatus.find(req.matches[1]);
      if (it != runStatus.end() && it->second == "unknown") return Json(res, 404, R"({"error": "no such run"})");
      Json(res, 200, nlohmann::json{{"status", it == runStatus.end() ? "pending" : it->second}}.dump());
    });
  }

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string host_ = "127.0.0.1";
  int port_ = 0;
};

}  // namespace enginetest
