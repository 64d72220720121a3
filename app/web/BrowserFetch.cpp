/*
 * Carries the score client's requests through the browser's fetch and brings the answers back. The
 * transport files each callback under a new id and starts the fetch; the script then calls
 * hoplark_fetch_buffer for room for the body and hoplark_fetch_answer with the status, which takes
 * the entry out and runs the callback. InstallScoresClient joins a client using this transport to
 * the engine, and hoplark_scores_state lets the page look at it.
 */
#include "app/web/BrowserFetch.h"

#include <emscripten.h>

#include <map>

#include <nlohmann/json.hpp>

#include "engine/scene/Engine.h"

namespace app::web {
namespace {

// The service answers with short lists and replays of a few kilobytes; anything far larger is
// not kept.
constexpr int kMaxAnswerBytes = 4 << 20;

// One request under way. The buffer call fills `body` or sets `tooLarge`; the answer call reads
// them.
struct Waiting {
  std::function<void(ServiceAnswer)> then;
  std::string body;
  bool tooLarge = false;
};
std::map<int, Waiting> g_waiting;
int g_nextId = 1;
// Weak, so this look does not keep the client alive; once it is gone the state reads "null".
std::weak_ptr<FetchScoresClient> g_client;  // for the page's look at the client (tests)

// The answer comes back through two calls of ours: one for a buffer of the body's size, one with
// the status. An id that is no longer waiting gets nothing.
EM_JS(void, StartServiceFetch,
      (int id, const char* method, const char* url, const char* bearer, const char* body, int length, int timeoutMs), {
  var headers = {};
  var token = UTF8ToString(bearer);
  if (token) headers["Authorization"] = "Bearer " + token;
  var init = { method: UTF8ToString(method), headers: headers, cache: "no-store", credentials: "omit",
               redirect: "error", referrerPolicy: "no-referrer" };
  if (length > 0) {
    headers["Content-Type"] = "application/json";
    // slice copies the bytes: the request's string belongs to C++ and may be gone before the
    // browser sends it.
    init.body = HEAPU8.slice(body, body + length);
  }
  var controller = typeof AbortController === "function" ? new AbortController() : null;
  if (controller) init.signal = controller.signal;
  var timer = setTimeout(function () { if (controller) controller.abort(); }, timeoutMs);
  var done = false;
  var answer = function (status, retryAfter, bytes) {
    // The first answer wins. If delivering one throws, the catch below calls this again, and the
    // callback must not run twice.
    if (done) return;
    done = true;
    clearTimeout(timer);
    // A null buffer means an empty body, one over the limit or an unknown id. The bytes are then
    // skipped, but the status is still passed on. HEAPU8 is read after the call because growing
    // the memory replaces that view.
    var at = Module["_hoplark_fetch_buffer"](id, bytes.length);
    if (at) HEAPU8.set(bytes, at);
    Module["_hoplark_fetch_answer"](id, status, retryAfter);
  };
  fetch(UTF8ToString(url), init).then(function (response) {
    // The timer is cleared only in `answer`, so the timeout covers reading the body as well as
    // waiting for the headers.
    return response.arrayBuffer().then(function (buffer) {
      // "120" gives 120. A Retry-After written as a date parses to NaN, which fails the comparison
      // and becomes 0.
      var retry = parseInt(response.headers.get("Retry-After") || "0", 10);
      answer(response.status, retry > 0 ? retry : 0, new Uint8Array(buffer));
    });
  }).catch(function (error) {
    // A failed or aborted fetch has no status: it is reported as 0, with the reason sent as the
    // body.
    var why = error && error.name ? error.name + ": " + error.message : String(error);
    answer(0, 0, new TextEncoder().encode(why));
  });
});

EM_JS(int, PageAllowsPlainHttp, (), { return Module.hoplarkScoresAllowHttp ? 1 : 0; });

}  // namespace

ServiceTransport BrowserFetch() {
  return [](ServiceRequest request, std::function<void(ServiceAnswer)> then) {
    const int id = g_nextId++;
    // Filed before the fetch starts, since an answer whose id is not in the map is dropped.
    g_waiting[id].then = std::move(then);
    StartServiceFetch(id, request.method.c_str(), request.url.c_str(), request.bearer.c_str(), request.body.data(),
                      static_cast<int>(request.body.size()), request.timeoutSeconds * 1000);
  };
}

// The callbacks hold the engine by reference, so it must outlive every use of the client. They ask
// it for the store and player id at each call instead of keeping a copy.
std::shared_ptr<FetchScoresClient> InstallScoresClient(eng::Engine& engine, const std::string& scoresPath,
                                                       const std::string& server, std::optional<std::string> name) {
  FetchScoresConfig config;
  config.server = server;
  config.name = std::move(name);
  config.allowPlainHttp = PageAllowsPlainHttp() != 0;
  config.playerName = "Player";  // a browser knows no user name
  config.scoresPath = scoresPath;
  config.prefs = [&engine] { return engine.prefs(); };
  config.replayOf = [&engine](int64_t score) { return engine.device().RunReplay(score); };
  config.playerIdKnown = [&engine](const std::string& id) { engine.SetPlayerId(id); };
  config.roundPlayer = [&engine] { return engine.playerId(); };
  auto client = std::make_shared<FetchScoresClient>(std::move(config), BrowserFetch(), engine.log());
  engine.device().gamesService().SetClient(client);
  g_client = client;
  return client;
}

}  // namespace app::web

extern "C" {

// The pointer leads into the waiting entry's own string and holds only until hoplark_fetch_answer
// moves that string out.
EMSCRIPTEN_KEEPALIVE char* hoplark_fetch_buffer(int id, int length) {
  const auto it = app::web::g_waiting.find(id);
  if (it == app::web::g_waiting.end() || length <= 0) return nullptr;
  // A body of exactly 4 MB (4194304 bytes) still passes; one byte more is refused, and the flag
  // tells the answer call why there is no body.
  if (length > app::web::kMaxAnswerBytes) {
    it->second.tooLarge = true;
    return nullptr;
  }
  it->second.body.resize(static_cast<size_t>(length));
  return it->second.body.data();
}

EMSCRIPTEN_KEEPALIVE void hoplark_fetch_answer(int id, int status, int retryAfter) {
  const auto it = app::web::g_waiting.find(id);
  if (it == app::web::g_waiting.end()) return;
  // Taken out of the map before the callback runs, so the callback can start another request, and
  // a second answer for this id finds nothing.
  app::web::Waiting waiting = std::move(it->second);
  app::web::g_waiting.erase(it);
  app::web::ServiceAnswer answer;
  // An oversized answer counts as a failure even if the service said 200. With status 0 the body
  // holds the reason and goes into `error`.
  answer.status = waiting.tooLarge ? 0 : status;
  answer.retryAfter = retryAfter;
  if (waiting.tooLarge) answer.error = "the answer is too large";
  else if (status == 0) answer.error = std::move(waiting.body);
  else answer.body = std::move(waiting.body);
  waiting.then(std::move(answer));
}

// What the page may see of the score client (tests): the service, the player's id, whether it is
// offline, and the reports waiting or being verified. Never the token.
EMSCRIPTEN_KEEPALIVE const char* hoplark_scores_state() {
  // Static, so the text outlives the return; the next call that finds a client overwrites it.
  static std::string out;
  const std::shared_ptr<app::web::FetchScoresClient> client = app::web::g_client.lock();
  if (!client) return "null";
  nlohmann::json outbox = nlohmann::json::array();
  for (const eng::ScoresOutbox::Item& item : client->Outbox())
    outbox.push_back({{"score", item.score}, {"attempts", item.attempts}, {"run", item.run}});
  out = nlohmann::json{{"server", client->server()},
                       {"player", client->playerId()},
                       {"offline", client->Offline()},
                       {"outbox", outbox}}
            .dump();
  return out.c_str();
}

}  // extern "C"
