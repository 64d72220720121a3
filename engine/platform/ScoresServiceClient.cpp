#include "engine/platform/ScoresServiceClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/platform/HttpClient.h"
#include "engine/platform/PlayerName.h"
#include "engine/platform/RoundReport.h"
#include "engine/platform/ScoresSettings.h"
#include "engine/platform/SharedBoardRows.h"
#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"

namespace eng {

namespace {

// A name as the service takes it: a valid one as it is, else cut to 24 characters or "Player".
std::string ServiceName(const std::string& name) {
  return CheckPlayerName(name).empty() ? name : BoardNameOfLocalUser(name);
}

// "2026-12-24T17:05:09Z" as a clock time; now when it does not read.
std::chrono::system_clock::time_point ParseDate(const std::string& text) {
  std::tm t{};
  if (text.size() < 19 || !strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &t)) return std::chrono::system_clock::now();
  return std::chrono::system_clock::from_time_t(timegm(&t));
}

// A JSON id or number as text ("17" or 17).
std::string IdText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  return "";
}

// A field of an answer; missing or of another type, it reads as empty or 0. The service's
// answers are outside input: a bad one must not throw on the worker thread, which ends the game.
std::string TextField(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
int64_t IntegerField(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// The host a service address names, without scheme, port or path: "http://127.0.0.1:8080/x" is
// "127.0.0.1". A token is bound to its host, so that a service moved to another port keeps it.
std::string ServiceHost(const std::string& url) {
  const size_t scheme = url.find("://");
  std::string rest = url.substr(scheme == std::string::npos ? 0 : scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (!rest.empty() && rest[0] == '[') return rest.substr(0, rest.find(']') + 1);  // [::1]:8080
  return rest.substr(0, rest.find(':'));
}

// Delivery may work later: the service is away, busy, or asks to wait.
bool TryAgainLater(long status) { return status == 0 || status == 408 || status == 429 || status >= 500; }

}  // namespace

ScoresServiceClient::ScoresServiceClient(ScoresServiceConfig config, Log& log)
    : DesktopGamesService(config.scoresPath, config.localName.empty() ? config.playerName : config.localName, log),
      config_(std::move(config)),
      log_(log) {
  replayOf = config_.replayOf;  // the local board keeps each best's replay too, to watch offline
  while (!config_.url.empty() && config_.url.back() == '/') config_.url.pop_back();
}

ScoresServiceClient::~ScoresServiceClient() {
  *alive_ = false;
  cancel_ = true;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

int64_t ScoresServiceClient::Now() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string ScoresServiceClient::Token() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return token_;
}

std::string ScoresServiceClient::playerId() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return player_;
}

void ScoresServiceClient::ToMain(std::function<void()> task) {
  if (!config_.mainThread) return;
  config_.mainThread->Post([alive = alive_, task = std::move(task)] {
    if (*alive) task();
  });
}

void ScoresServiceClient::LogOnMain(bool warning, std::string text) {
  ToMain([this, warning, text = std::move(text)] {
    if (warning) log_.Warning(text);
    else log_.Info(text);
  });
}

void ScoresServiceClient::Activate() {
  if (begun_) return;
  begun_ = true;
  DesktopGamesService::Activate();
  std::string why;
  usable_ = IsUsableServiceUrl(config_.url, config_.allowPlainHttp, why);
  if (!usable_) {
    log_.Warning("Score service: '" + config_.url + "' is not used (" + why + "); scores stay on this machine");
    return;
  }
  // A board in memory (tests, tools): both connections share one database in memory.
  outboxPath_ =
      config_.scoresPath == ":memory:"
          ? "file:hoplark-outbox-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "?mode=memory&cache=shared"
          : config_.scoresPath;
  mainOutbox_.Open(outboxPath_);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (PreferencesStore* prefs = config_.prefs ? config_.prefs() : nullptr) {
      token_ = prefs->GetText(kTokenKey);
      player_ = prefs->GetText(kPlayerKey);
      nameSent_ = prefs->GetText(kNameSentKey);
      const std::string issuer = prefs->GetText(kTokenServiceKey);
      if (!token_.empty() && issuer.empty()) {
        prefs->SetText(kTokenServiceKey, config_.url);  // kept before the issuer was: the service of its time
      } else if (!token_.empty() && ServiceHost(issuer) != ServiceHost(config_.url)) {
        // Another host's token would let that one sign in as this player at its issuer: this one
        // gets a sign-in of its own, and the stored one is replaced only when that succeeds.
        token_.clear();
        player_.clear();
        nameSent_.clear();
        log_.Info("Score service: the stored sign-in belongs to another service; signing in anew");
      }
    }
    // What the outbox holds is due now: set before the worker runs, so that a host waiting for
    // the client to be idle waits for this delivery too, however late the thread starts.
    deliverSoon_ = true;
  }
  if (const std::string player = playerId(); !player.empty() && config_.playerIdKnown) config_.playerIdKnown(player);
  log_.Info("Score service: " + config_.url);
  worker_ = std::thread([this] { Run(); });
}

void ScoresServiceClient::Post(Job job) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void ScoresServiceClient::Run() {
  workerOutbox_.Open(outboxPath_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (!jobs_.empty()) {
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      job();
      lock.lock();
      busy_ = false;
      idle_.notify_all();
      continue;
    }
    if (deliverSoon_ && !token_.empty()) {
      deliverSoon_ = false;
      busy_ = true;
      lock.unlock();
      Deliver();
      lock.lock();
      busy_ = false;
      idle_.notify_all();
      continue;
    }
    // Sleep until the next report is due, or until there is work.
    lock.unlock();
    const std::optional<int64_t> next = workerOutbox_.NextTry();
    lock.lock();
    // A report queued while the lock was free has set deliverSoon_ and notified no one waiting yet.
    if (stop_ || !jobs_.empty() || (deliverSoon_ && !token_.empty())) continue;
    if (next && !token_.empty()) {
      const auto until = std::chrono::system_clock::time_point(std::chrono::seconds(std::max<int64_t>(*next, 0)));
      if (wake_.wait_until(lock, until) == std::cv_status::timeout) deliverSoon_ = true;
    } else {
      wake_.wait(lock);
    }
  }
}

bool ScoresServiceClient::WaitIdle(std::chrono::milliseconds limit) {
  if (!worker_.joinable()) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, limit,
                        [this] { return stop_ || (jobs_.empty() && !busy_ && !(deliverSoon_ && !token_.empty())); });
}

void ScoresServiceClient::Authenticate(SuccessAnswer answer) {
  DesktopGamesService::Authenticate(nullptr);
  if (!usable_) {
    if (answer) answer(signedIn());
    return;
  }
  if (!Token().empty()) {
    if (answer) answer(true);
    // The name was changed in the settings since the service was last told.
    const std::string name = ServiceName(config_.playerName);
    bool renamed = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      renamed = nameSent_ != name;
    }
    if (renamed) Post([this, name] { Rename(name); });
    return;
  }
  Post([this, answer = std::move(answer)] { Register(answer); });
}

void ScoresServiceClient::Register(SuccessAnswer answer) {
  HttpRequest request;
  request.method = "POST";
  request.url = config_.url + "/v1/players";
  request.headers = {"Content-Type: application/json"};
  request.body = nlohmann::json{{"name", ServiceName(config_.playerName)}}.dump();
  request.totalSeconds = config_.requestSeconds;
  request.cancel = &cancel_;
  const HttpResponse response = Fetch(request, config_.allowPlainHttp);
  const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  std::string player, token;
  if (response.status == 201 && body.is_object()) {
    player = IdText(body.value("player", nlohmann::json()));
    token = TextField(body, "token");
  }
  if (player.empty() || token.empty()) {
    offline_ = true;
    LogOnMain(true, "Score service: sign-in failed (" +
                        (response.status ? "status " + std::to_string(response.status) : response.error) +
                        "); scores stay on this machine until the next launch");
    if (answer) answer(false);
    return;
  }
  offline_ = false;
  // The sign-in is kept on the main thread, where the store lives; the answer follows it.
  ToMain([this, player, token, answer] {
    const std::string name = ServiceName(config_.playerName);
    if (PreferencesStore* prefs = config_.prefs ? config_.prefs() : nullptr) {
      PreferencesStore::Group group = prefs->BeginGroup();  // a token and its service go together
      prefs->SetText(kPlayerKey, player);
      prefs->SetText(kTokenKey, token);
      prefs->SetText(kNameSentKey, name);
      prefs->SetText(kTokenServiceKey, config_.url);
      group.Commit();
    }
    // Reports of rounds played under an earlier sign-in cannot go under this one: each replay is
    // bound to the id its round ran under, which the service would take for another player's.
    if (const int dropped = mainOutbox_.RemoveOtherPlayers(player); dropped == 1)
      log_.Warning(
          "Score service: 1 report of a round played under the earlier sign-in cannot be sent under the new one; it "
          "stays on this machine");
    else if (dropped > 1)
      log_.Warning("Score service: " + std::to_string(dropped) +
                   " reports of rounds played under the earlier sign-in cannot be sent under the new one; they stay "
                   "on this machine");
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      player_ = player;
      token_ = token;
      nameSent_ = name;
      deliverSoon_ = true;
    }
    wake_.notify_all();
    log_.Info("Score service: signed in as player " + player);
    if (config_.playerIdKnown) config_.playerIdKnown(player);
    if (answer) answer(true);
  });
}

bool ScoresServiceClient::SignInAgain() {
  // The service no longer knows the token (its database was started afresh, say).
  if (signedInAgain_) return false;
  signedInAgain_ = true;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    token_.clear();
  }
  LogOnMain(true, "Score service: the service no longer knows this player; signing in anew");
  Register(nullptr);
  return true;
}

void ScoresServiceClient::Rename(const std::string& name) {
  const std::string token = Token();
  if (token.empty()) return;  // signed in anew meanwhile, under this name
  HttpRequest request;
  request.method = "PATCH";
  request.url = config_.url + "/v1/players/me";
  request.headers = {"Content-Type: application/json", "Authorization: Bearer " + token};
  request.body = nlohmann::json{{"name", name}}.dump();
  request.totalSeconds = config_.requestSeconds;
  request.cancel = &cancel_;
  const HttpResponse response = Fetch(request, config_.allowPlainHttp);
  if (cancel_) return;
  if (response.status == 200) {
    ToMain([this, name] {
      if (PreferencesStore* prefs = config_.prefs ? config_.prefs() : nullptr) prefs->SetText(kNameSentKey, name);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        nameSent_ = name;
      }
      log_.Info("Score service: the player's name on the board is now '" + name + "'");
    });
    return;
  }
  if (response.status == 401 && SignInAgain()) return;  // registers under the new name
  LogOnMain(true, "Score service: the new name could not be sent (" +
                      (response.status ? "status " + std::to_string(response.status) : response.error) +
                      "); it is sent at the next launch");
}

void ScoresServiceClient::ReportScore(int64_t score, const std::string& leaderboardId, SuccessAnswer answer) {
  DesktopGamesService::ReportScore(score, leaderboardId, std::move(answer));
  const std::string player = playerId();
  if (!usable_ || player.empty()) return;  // rounds before the first sign-in stay local
  if (!QueueRoundReport(mainOutbox_, {leaderboardId, score, player, config_.roundPlayer, config_.replayOf, Now()},
                        log_))
    return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    deliverSoon_ = true;
  }
  wake_.notify_all();
}

void ScoresServiceClient::Deliver() {
  const std::string token = Token();
  while (!cancel_) {
    const std::optional<ScoresOutbox::Item> item = workerOutbox_.NextDue(Now());
    if (!item) return;
    HttpRequest request;
    request.method = "POST";
    request.url = config_.url + "/v1/runs";
    request.headers = {"Content-Type: application/json", "Authorization: Bearer " + token};
    request.body =
        nlohmann::json{{"leaderboard", item->leaderboard}, {"score", item->score}, {"replay", Base64(item->replay)}}
            .dump();
    request.totalSeconds = config_.requestSeconds;
    request.cancel = &cancel_;
    const HttpResponse response = Fetch(request, config_.allowPlainHttp);
    if (cancel_) return;
    const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    if ((response.status == 202 || response.status == 200) && body.is_object()) {
      offline_ = false;
      workerOutbox_.Delivered(item->id, IdText(body.value("run", nlohmann::json())));
      continue;
    }
    // The reports wait for the new sign-in, and for what they can be sent under.
    if (response.status == 401 && SignInAgain()) return;
    if (TryAgainLater(response.status)) {
      offline_ = true;
      const double wait =
          std::min(config_.maxRetrySeconds, config_.firstRetrySeconds * std::pow(2.0, std::min(item->attempts, 30)));
      const int64_t due = Now() + std::max<int64_t>(response.retryAfter, static_cast<int64_t>(std::ceil(wait)));
      workerOutbox_.Postpone(item->id, due);
      return;  // the service is away: the others wait as well
    }
    // Refused for good (a malformed report, a token unknown even to a new sign-in): it stays on
    // the local board only.
    workerOutbox_.Remove(item->id);
    LogOnMain(true, "Score service: a score of " + std::to_string(item->score) + " was refused (status " +
                        std::to_string(response.status) + "); it stays on this machine");
  }
}

void ScoresServiceClient::LoadScores(const std::string& leaderboardId, ScoresAnswer answer) {
  if (!usable_) {
    offline_ = true;
    DesktopGamesService::LoadScores(leaderboardId, std::move(answer));
    return;
  }
  Post([this, leaderboardId, answer = std::move(answer)] { LoadBoard(leaderboardId, answer); });
}

void ScoresServiceClient::FallBackToLocal(const std::string& leaderboardId, ScoresAnswer answer) {
  offline_ = true;
  ToMain([this, leaderboardId, answer] { DesktopGamesService::LoadScores(leaderboardId, answer); });
}

void ScoresServiceClient::LoadBoard(const std::string& leaderboardId, ScoresAnswer answer) {
  auto get = [this](const std::string& path) {
    HttpRequest request;
    request.url = config_.url + path;
    request.totalSeconds = config_.requestSeconds;
    request.cancel = &cancel_;
    const HttpResponse response = Fetch(request, config_.allowPlainHttp);
    return std::make_pair(response.status, nlohmann::json::parse(response.body, nullptr, false));
  };
  const std::string me = playerId();
  auto toScores = [&me](const nlohmann::json& rows, std::vector<LeaderboardScore>& out) {
    if (!rows.is_array()) return false;
    for (const nlohmann::json& row : rows) {
      if (!row.is_object() || !row.value("score", nlohmann::json()).is_number_integer()) return false;
      LeaderboardScore s;
      s.playerId = TextField(row, "name");
      s.value = row["score"].get<int64_t>();
      s.formattedValue = std::to_string(s.value);
      s.date = ParseDate(TextField(row, "date"));
      s.rank = IntegerField(row, "rank");
      s.run = IdText(row.value("run", nlohmann::json()));
      s.isLocalPlayer = !me.empty() && IdText(row.value("player", nlohmann::json())) == me;
      out.push_back(std::move(s));
    }
    return true;
  };
  const auto [status, top] = get("/v1/leaderboards/" + leaderboardId + "/top?limit=10");
  std::vector<LeaderboardScore> scores;
  if (status != 200 || !toScores(top, scores)) {
    FallBackToLocal(leaderboardId, answer);
    return;
  }
  offline_ = false;
  const bool listed = std::any_of(scores.begin(), scores.end(), [](const auto& s) { return s.isLocalPlayer; });
  if (!me.empty() && !listed) {
    const auto [aroundStatus, around] = get("/v1/leaderboards/" + leaderboardId + "/around/" + me + "?span=0");
    std::vector<LeaderboardScore> own;
    if (aroundStatus == 200 && toScores(around, own))
      for (LeaderboardScore& s : own)
        if (s.isLocalPlayer) scores.push_back(std::move(s));
  }
  // The player's runs that the service has not decided yet, and reports still waiting to go.
  std::vector<ScoresOutbox::Item> waiting;
  for (ScoresOutbox::Item& item : workerOutbox_.All()) {
    if (item.leaderboard != leaderboardId) continue;
    if (!item.run.empty()) {
      const auto [runStatus, run] = get("/v1/runs/" + item.run);
      const std::string state = TextField(run, "status");
      // A run the service no longer knows (its database started afresh) will never be decided.
      if ((runStatus == 200 && (state == "verified" || state == "rejected")) || runStatus == 404) {
        workerOutbox_.Remove(item.id);
        continue;
      }
    }
    waiting.push_back(std::move(item));
  }
  AddWaitingReport(scores, waiting, leaderboardId, config_.playerName, kMaxLoaded);
  answer(std::move(scores));
}

void ScoresServiceClient::LoadReplay(const std::string& run, std::function<void(std::string bytes)> answer) {
  if (IsLocalRun(run)) {
    DesktopGamesService::LoadReplay(run, std::move(answer));
    return;
  }
  if (!usable_ || run.empty()) {
    if (answer) answer({});
    return;
  }
  Post([this, run, answer = std::move(answer)] {
    HttpRequest request;
    request.url = config_.url + "/v1/runs/" + run + "/replay";
    request.totalSeconds = config_.requestSeconds;
    request.cancel = &cancel_;
    HttpResponse response = Fetch(request, config_.allowPlainHttp);
    if (answer) answer(response.status == 200 ? std::move(response.body) : std::string());
  });
}

}  // namespace eng
