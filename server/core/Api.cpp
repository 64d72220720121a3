/*
 * Turns HTTP requests into ScoreStore calls and their results into JSON. Mount registers the
 * routes through Route, which wraps each handler with the per-address limit, error translation and
 * metrics, so handlers simply throw to refuse a request. A handler checks its input, leases a
 * database connection for the rest of its scope and writes the response. Leaderboard lists use the
 * reads pool and everything else the main one. The limiters and metrics are shared by all
 * requests, and both pools are held by reference, so they must outlive the Api.
 */
#include "core/Api.h"

#include <charconv>
#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>

#include "core/Log.h"
#include "core/Requests.h"
#include "core/ScoreStore.h"

namespace scores {
namespace {

using nlohmann::json;

// Thrown by handlers and helpers, and turned into a response in Route. A retryAfter of 0 means no
// Retry-After header.
struct ApiError {
  int status;
  std::string message;
  int retryAfter = 0;
};

void SendJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// A decimal id from the path; nullopt when it is not one (too long, not digits).
std::optional<int64_t> ParseId(const std::string& text) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be consumed: "12a" stops early, an empty text or a number beyond 64 bits
  // sets ec, and zero or negative values are refused too.
  if (ec != std::errc() || end != text.data() + text.size() || v <= 0) return std::nullopt;
  return v;
}

// The bearer token of a request; a 401 when there is none.
std::string BearerToken(const httplib::Request& req) {
  const std::string auth = req.get_header_value("Authorization");
  // The prefix is 7 characters long, so a size of 7 means an empty token.
  if (auth.rfind("Bearer ", 0) != 0 || auth.size() <= 7) throw ApiError{401, "missing bearer token"};
  return auth.substr(7);
}

// Shared by Top and Around, so both lists have rows of one shape.
json RowJson(const BoardRow& r) {
  return {{"rank", r.rank},   {"player", r.player}, {"name", r.name},
          {"score", r.score}, {"date", r.date},     {"run", r.run}};
}

}  // namespace

// The two references are valid only while the request is being handled.
struct Api::Call {
  const httplib::Request& req;
  httplib::Response& res;
};

Api::Api(DbPool& pool, DbPool& reads, ApiSettings settings)
    : pool_(pool),
      reads_(reads),
      settings_(settings),
      perAddress_(settings.addressRate, settings.addressBurst),
      signups_(settings.signupRate, settings.signupBurst),
      submissions_(settings.submitRate, settings.submitBurst) {}

std::string Api::ClientAddress(const httplib::Request& req) const {
  // Without a proxy in front any client could write this header itself, so it is read only when
  // the settings say so.
  if (settings_.trustProxy && req.has_header("X-Forwarded-For")) {
    // The balancer appends the address it saw: the last entry is the one nobody else could write.
    std::string chain = req.get_header_value("X-Forwarded-For");
    const size_t comma = chain.rfind(',');
    std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.erase(last.begin());
    // From "a, b" this is "b" without its space; an empty last entry falls back to the
    // connection's address.
    if (!last.empty()) return last;
  }
  return req.remote_addr;
}

void Api::Route(httplib::Server& server, const char* method, const char* pattern, const char* route, Handler h) {
  // The lambda keeps this, so the Api must outlive the server. The two names are copied into
  // strings because the handler runs long after Route has returned.
  auto handler = [this, h, method = std::string(method), route = std::string(route)](const httplib::Request& req,
                                                                                     httplib::Response& res) {
    const auto start = std::chrono::steady_clock::now();
    try {
      if (route.rfind("/v1/", 0) == 0) {
        // Take gives 0 when the request may pass, otherwise the seconds to wait. Paths outside
        // /v1/, the health and metrics routes, are not counted against the address.
        if (int wait = perAddress_.Take(ClientAddress(req))) throw ApiError{429, "too many requests", wait};
      }
      Call call{req, res};
      (this->*h)(call);
    } catch (const ApiError& e) {
      if (e.retryAfter > 0) res.set_header("Retry-After", std::to_string(e.retryAfter));
      if (e.status == 401) res.set_header("WWW-Authenticate", "Bearer");
      SendJson(res, e.status, {{"error", e.message}});
    } catch (const DbUnavailable&) {
      res.set_header("Retry-After", "1");
      SendJson(res, 503, {{"error", "database unavailable"}});
    } catch (const std::exception& e) {
      // The details go to the log only; the client gets a general message.
      LogLine(method + " " + route + ": " + e.what());
      SendJson(res, 500, {{"error", "internal error"}});
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reached after errors as well, so refused requests are counted with their final status. The
    // label is the route template, not the path, or each run id would open a series of its own.
    metrics_.Record(method, route, res.status, seconds);
  };
  // A method other than GET or PATCH is registered as POST.
  if (std::string(method) == "GET") server.Get(pattern, handler);
  else if (std::string(method) == "PATCH") server.Patch(pattern, handler);
  else server.Post(pattern, handler);
}

void Api::Mount(httplib::Server& server) {
  server.set_payload_max_length(settings_.maxBody);
  settings_.cors.Mount(server);
  Route(server, "POST", "/v1/players", "/v1/players", &Api::AddPlayer);
  Route(server, "PATCH", "/v1/players/me", "/v1/players/me", &Api::RenamePlayer);
  Route(server, "POST", "/v1/runs", "/v1/runs", &Api::SubmitRun);
  // The group takes one path segment without a slash, so this pattern cannot also match the replay
  // route below.
  Route(server, "GET", R"(/v1/runs/([^/]+))", "/v1/runs/{run}", &Api::GetRun);
  Route(server, "GET", R"(/v1/runs/([^/]+)/replay)", "/v1/runs/{run}/replay", &Api::GetReplay);
  Route(server, "GET", R"(/v1/leaderboards/([^/]+)/top)", "/v1/leaderboards/{id}/top", &Api::Top);
  Route(server, "GET", R"(/v1/leaderboards/([^/]+)/around/([^/]+))", "/v1/leaderboards/{id}/around/{player}",
        &Api::Around);
  Route(server, "GET", "/healthz", "/healthz", &Api::Health);
  Route(server, "GET", "/metrics", "/metrics", &Api::MetricsText);
  // Answers the library makes itself (no such route, body too large, bad request line) are JSON too.
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([this](const httplib::Request& req, httplib::Response& res) {
        // The library calls this for error statuses a handler set too. Those already have a body
        // and were recorded in Route, so touching them would count them twice.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string message = res.status == 404 ? "no such resource"
                              : res.status == 413
                                  ? "request body is larger than " + std::to_string(settings_.maxBody) + " bytes"
                                  : "bad request";
        SendJson(res, res.status, {{"error", message}});
        // One label for all of these, so stray paths do not add series.
        metrics_.Record(req.method, "(other)", res.status, 0);
        return httplib::Server::HandlerResponse::Handled;
      }));
}

void Api::AddPlayer(Call& c) {
  std::string error;
  std::optional<std::string> name = ParsePlayerRequest(c.req.body, error);
  if (!name) throw ApiError{400, error};
  // Taken after parsing, so a malformed body costs no sign-up, and before the lease, so a refused
  // caller holds no connection.
  if (int wait = signups_.Take(ClientAddress(c.req))) throw ApiError{429, "too many sign-ups", wait};
  DbPool::Lease db = pool_.Acquire();
  NewPlayer p = ScoreStore(*db).AddPlayer(*name);
  SendJson(c.res, 201, {{"player", p.player}, {"token", p.token}});
}

void Api::RenamePlayer(Call& c) {
  std::string error;
  std::optional<std::string> name = ParsePlayerRequest(c.req.body, error);
  const std::string token = BearerToken(c.req);
  DbPool::Lease db = pool_.Acquire();
  ScoreStore store(*db);
  std::optional<std::string> player = store.PlayerForToken(token);
  if (!player) throw ApiError{401, "unknown token"};
  // The parse error waits until the token is known to be good: a bad name with a bad token answers
  // 401, not 400.
  if (!name) throw ApiError{400, error};
  store.RenamePlayer(*player, *name);
  SendJson(c.res, 200, {{"player", *player}, {"name", *name}});
}

void Api::SubmitRun(Call& c) {
  const std::string token = BearerToken(c.req);
  DbPool::Lease db = pool_.Acquire();
  ScoreStore store(*db);
  std::optional<std::string> player = store.PlayerForToken(token);
  if (!player) throw ApiError{401, "unknown token"};
  // Counted per player, so the token must be looked up first. It also comes before parsing, so a
  // malformed submission uses up an attempt.
  if (int wait = submissions_.Take(*player)) throw ApiError{429, "too many submissions", wait};
  std::string error;
  std::optional<RunRequest> run = ParseRunRequest(c.req.body, error);
  if (!run) throw ApiError{400, error};
  Submission s = store.Submit(*player, run->leaderboard, run->claim, run->replay);
  // 202 rather than 201: the run is accepted here, and the status tells how far its check has got.
  SendJson(c.res, 202, {{"run", s.run}, {"status", s.status}});
}

void Api::GetRun(Call& c) {
  std::optional<int64_t> id = ParseId(c.req.matches[1]);
  if (!id) throw ApiError{404, "no such run"};
  DbPool::Lease db = pool_.Acquire();
  std::optional<RunInfo> run = ScoreStore(*db).Run(*id);
  if (!run) throw ApiError{404, "no such run"};
  json out = {{"run", run->run},       {"player", run->player},   {"leaderboard", run->leaderboard},
              {"status", run->status}, {"claimed", run->claimed}, {"reason", run->reason},
              {"date", run->submitted}};
  // Until a score is stored the claim stands in for it; the status tells the two cases apart.
  out["score"] = run->score ? json(*run->score) : json(run->claimed);
  SendJson(c.res, 200, out);
}

void Api::GetReplay(Call& c) {
  std::optional<int64_t> id = ParseId(c.req.matches[1]);
  if (!id) throw ApiError{404, "no such run"};
  DbPool::Lease db = pool_.Acquire();
  std::optional<std::string> replay = ScoreStore(*db).Replay(*id);
  if (!replay) throw ApiError{404, "no such run"};
  c.res.status = 200;
  c.res.set_content(*replay, "application/octet-stream");
}

void Api::Top(Call& c) {
  const std::string leaderboard = c.req.matches[1];
  if (!ValidLeaderboard(leaderboard)) throw ApiError{404, "no such leaderboard"};
  int limit = 10;
  if (c.req.has_param("limit")) {
    const std::string text = c.req.get_param_value("limit");
    // Parses straight into limit, so the default of 10 holds only when the parameter is absent;
    // "limit=" and "limit=20x" both answer 400.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (ec != std::errc() || end != text.data() + text.size() || limit < 1 || limit > 100) {
      throw ApiError{400, "limit must be from 1 to 100"};
    }
  }
  DbPool::Lease db = reads_.Acquire();
  json rows = json::array();
  for (const BoardRow& r : ScoreStore(*db).Top(leaderboard, limit)) rows.push_back(RowJson(r));
  // A board without rows answers 200 with an empty array, while Around treats no rows as a 404.
  SendJson(c.res, 200, rows);
}

void Api::Around(Call& c) {
  const std::string leaderboard = c.req.matches[1];
  if (!ValidLeaderboard(leaderboard)) throw ApiError{404, "no such leaderboard"};
  std::optional<int64_t> player = ParseId(c.req.matches[2]);
  if (!player) throw ApiError{404, "no such player"};
  int span = 5;
  if (c.req.has_param("span")) {
    const std::string text = c.req.get_param_value("span");
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), span);
    // Unlike limit, a span of 0 is allowed.
    if (ec != std::errc() || end != text.data() + text.size() || span < 0 || span > 50) {
      throw ApiError{400, "span must be from 0 to 50"};
    }
  }
  DbPool::Lease db = reads_.Acquire();
  std::vector<BoardRow> rows = ScoreStore(*db).Around(leaderboard, *player, span);
  if (rows.empty()) throw ApiError{404, "player has no verified run on this leaderboard"};
  json out = json::array();
  for (const BoardRow& r : rows) out.push_back(RowJson(r));
  SendJson(c.res, 200, out);
}

void Api::Health(Call& c) {
  DbPool::Lease db = pool_.Acquire();
  // A lease alone need not prove the connection works; a query does. A failure surfaces through
  // Route as 503 or 500.
  db->Exec("SELECT 1");
  SendJson(c.res, 200, {{"status", "ok"}});
}

void Api::MetricsText(Call& c) {
  std::string extra;
  // Caught here instead of in Route, so the metrics held in memory are still served with a 200
  // while the database is down.
  try {
    DbPool::Lease db = pool_.Acquire();
    const ScoreStore::Counts n = ScoreStore(*db).CountRuns();
    extra =
        "# HELP hoplark_verify_queue_depth Runs waiting for a verifier or being verified.\n"
        "# TYPE hoplark_verify_queue_depth gauge\nhoplark_verify_queue_depth " +
        std::to_string(n.queued) +
        "\n# HELP hoplark_runs_decided Runs decided by the verifiers, by outcome.\n"
        "# TYPE hoplark_runs_decided gauge\nhoplark_runs_decided{status=\"verified\"} " +
        std::to_string(n.verified) + "\nhoplark_runs_decided{status=\"rejected\"} " + std::to_string(n.rejected) + "\n";
  } catch (const DbUnavailable&) {
    // The leading # makes this line a comment to whoever parses the metrics.
    extra = "# database unavailable: queue and run gauges missing\n";
  }
  c.res.status = 200;
  c.res.set_content(metrics_.Render(extra), "text/plain; version=0.0.4");
}

}  // namespace scores
