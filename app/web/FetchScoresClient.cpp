#include "app/web/FetchScoresClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "app/web/ServiceUrl.h"
#include "engine/platform/RoundReport.h"
#include "engine/platform/ScoresServiceClient.h"
#include "engine/platform/ScoresSettings.h"
#include "engine/platform/SharedBoardRows.h"
#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"

namespace app::web {
namespace {

using nlohmann::json;

// What the service answers is read without ever throwing: a field of the wrong kind is missing.
json Parse(const std::string& body) { return json::parse(body, nullptr, false); }

std::string TextOf(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An id, as text or a number; empty unless it is decimal digits (ids go into request paths).
std::string IdOf(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return "";
  std::string id = it->is_string()            ? it->get<std::string>()
                   : it->is_number_unsigned() ? std::to_string(it->get<uint64_t>())
                   : it->is_number_integer()  ? std::to_string(it->get<int64_t>())
                                              : std::string();
  if (id.empty() || id.size() > 20 || id.find_first_not_of("0123456789") != std::string::npos) return "";
  return id;
}

std::optional<int64_t> IntOf(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return it->get<int64_t>();
}

// "2026-12-24T17:05:09Z" as a clock time; now when it does not read.
std::chrono::system_clock::time_point ParseDate(const std::string& text) {
  std::tm t{};
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                  &t.tm_sec) != 6)
    return std::chrono::system_clock::now();
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  return std::chrono::system_clock::from_time_t(timegm(&t));
}

std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// Delivery may work later: the service is away, busy, or asks to wait.
bool TryAgainLater(int status) { return status == 0 || status == 408 || status == 429 || status >= 500; }

std::string Why(const ServiceAnswer& a) { return a.status ? "status " + std::to_string(a.status) : a.error; }

}  // namespace

struct FetchScoresClient::BoardLoad {
  std::string leaderboard;
  eng::ScoresAnswer answer;
  std::vector<eng::LeaderboardScore> scores;
  std::vector<eng::ScoresOutbox::Item> items;  // the outbox, checked one by one
  size_t next = 0;
};

FetchScoresClient::FetchScoresClient(FetchScoresConfig config, ServiceTransport transport, eng::Log& log)
    : DesktopGamesService(config.scoresPath, config.playerName, log),
      config_(std::move(config)),
      transport_(std::move(transport)),
      log_(log) {
  replayOf = config_.replayOf;  // the local board keeps each best's replay too, to watch offline
}

FetchScoresClient::~FetchScoresClient() { *alive_ = false; }

int64_t FetchScoresClient::Now() const {
  if (config_.now) return config_.now();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void FetchScoresClient::Send(ServiceRequest request, std::function<void(ServiceAnswer)> then) {
  request.url = server_ + request.url;
  transport_(std::move(request), [alive = alive_, then = std::move(then)](ServiceAnswer answer) {
    if (*alive) then(std::move(answer));
  });
}

void FetchScoresClient::Activate() {
  if (begun_) return;
  begun_ = true;
  DesktopGamesService::Activate();
  eng::PreferencesStore* prefs = config_.prefs ? config_.prefs() : nullptr;
  // The address and the name are the shared settings; an address the page names is kept.
  eng::ScoresSettingsGiven given;
  if (!config_.server.empty()) {
    given.server = config_.server;
    given.keepServer = true;
    const std::string named = config_.server == eng::ScoresSettings::kNoServer ? "" : ServiceBase(config_.server);
    // A token is only ever sent to the service that issued it: it goes before another is kept.
    if (prefs && named != ServiceBase(prefs->GetText(eng::ScoresSettings::kServerKey))) {
      eng::PreferencesStore::Group group = prefs->BeginGroup();
      prefs->SetText(eng::ScoresServiceClient::kPlayerKey, "");
      prefs->SetText(eng::ScoresServiceClient::kTokenKey, "");
      group.Commit();
    }
  }
  given.name = config_.name;
  given.keepName = config_.name.has_value();
  const eng::ScoresSettings settings = eng::ResolveScoresSettings(given, prefs, config_.playerName, log_);
  server_ = ServiceBase(settings.server);
  name_ = settings.name;
  if (server_.empty()) return;  // the local board only, as without any service
  std::string why;
  usable_ = IsUsableServiceUrl(server_, config_.allowPlainHttp, why);
  if (!usable_) {
    offline_ = true;
    log_.Warning("Score service: '" + server_ + "' is not used (" + why + "); scores stay on this machine");
    return;
  }
  if (!outbox_.Open(config_.scoresPath))
    log_.Warning("Score service: the outbox cannot be opened; new scores stay on this machine");
  if (prefs) {
    token_ = prefs->GetText(eng::ScoresServiceClient::kTokenKey);
    player_ = prefs->GetText(eng::ScoresServiceClient::kPlayerKey);
    nameSent_ = prefs->GetText(eng::ScoresServiceClient::kNameSentKey);
  }
  if (token_.empty() || player_.empty()) {  // half a sign-in is none
    token_.clear();
    player_.clear();
  }
  log_.Info("Score service: " + server_);
  if (!player_.empty() && config_.playerIdKnown) config_.playerIdKnown(player_);
  nextTry_ = outbox_.NextTry();
}

void FetchScoresClient::Authenticate(eng::SuccessAnswer answer) {
  DesktopGamesService::Authenticate(nullptr);
  if (!usable_) {  // the local board's sign-in
    if (answer) answer(signedIn());
    return;
  }
  if (!token_.empty()) {
    if (answer) answer(true);
    // The name was changed in the settings since the service was last told.
    if (nameSent_ != name_ && !renaming_) Rename();
    Deliver();
    return;
  }
  if (answer) waiting_.push_back(std::move(answer));
  if (!registering_) Register();
}

void FetchScoresClient::Register() {
  registering_ = true;
  ServiceRequest request;
  request.method = "POST";
  request.url = "/v1/players";
  request.body = json{{"name", name_}}.dump();
  Send(std::move(request), [this, name = name_](ServiceAnswer answer) {
    registering_ = false;
    const json body = Parse(answer.body);
    const std::string player = answer.status == 201 ? IdOf(body, "player") : "";
    const std::string token = answer.status == 201 ? TextOf(body, "token") : "";
    if (player.empty() || token.empty()) {
      offline_ = true;
      log_.Warning("Score service: sign-in failed (" + Why(answer) +
                   "); scores stay on this machine until the next launch");
      SignedIn(false);
      return;
    }
    offline_ = false;
    if (eng::PreferencesStore* prefs = config_.prefs ? config_.prefs() : nullptr) {
      eng::PreferencesStore::Group group = prefs->BeginGroup();
      prefs->SetText(eng::ScoresServiceClient::kPlayerKey, player);
      prefs->SetText(eng::ScoresServiceClient::kTokenKey, token);
      prefs->SetText(eng::ScoresServiceClient::kNameSentKey, name);
      group.Commit();
    }
    nameSent_ = name;
    // Reports of rounds played under an earlier sign-in cannot go under this one: each replay is
    // bound to the id its round ran under.
    if (const int dropped = outbox_.RemoveOtherPlayers(player); dropped > 0)
      log_.Warning("Score service: " + std::to_string(dropped) +
                   " report(s) of rounds played under the earlier sign-in cannot be sent under the new one; they "
                   "stay on this machine");
    player_ = player;
    token_ = token;
    log_.Info("Score service: signed in as player " + player);
    if (config_.playerIdKnown) config_.playerIdKnown(player);
    SignedIn(true);
    Deliver();
  });
}

void FetchScoresClient::Rename() {
  renaming_ = true;
  ServiceRequest request;
  request.method = "PATCH";
  request.url = "/v1/players/me";
  request.bearer = token_;
  request.body = json{{"name", name_}}.dump();
  Send(std::move(request), [this, name = name_](ServiceAnswer answer) {
    renaming_ = false;
    if (answer.status == 200) {
      if (eng::PreferencesStore* prefs = config_.prefs ? config_.prefs() : nullptr)
        prefs->SetText(eng::ScoresServiceClient::kNameSentKey, name);
      nameSent_ = name;
      log_.Info("Score service: the player's name on the board is now '" + name + "'");
      return;
    }
    // A service that forgot the player hears the name at the new sign-in a report's 401 brings.
    log_.Warning("Score service: the new name could not be sent (" + Why(answer) + "); it is sent at the next launch");
  });
}

void FetchScoresClient::SignedIn(bool ok) {
  std::vector<eng::SuccessAnswer> waiting = std::move(waiting_);
  waiting_.clear();
  for (eng::SuccessAnswer& answer : waiting) answer(ok);
}

void FetchScoresClient::ReportScore(int64_t score, const std::string& leaderboardId, eng::SuccessAnswer answer) {
  DesktopGamesService::ReportScore(score, leaderboardId, std::move(answer));
  if (!usable_ || player_.empty()) return;  // rounds before the first sign-in stay local
  if (!eng::QueueRoundReport(outbox_, {leaderboardId, score, player_, config_.roundPlayer, config_.replayOf, Now()},
                             log_))
    return;
  nextTry_ = Now();
  Deliver();
}

void FetchScoresClient::Poll() {
  if (nextTry_ && *nextTry_ <= Now()) Deliver();
}

void FetchScoresClient::Deliver() {
  if (sending_ || !usable_ || token_.empty()) return;
  const std::optional<eng::ScoresOutbox::Item> item = outbox_.NextDue(Now());
  if (!item) {
    nextTry_ = outbox_.NextTry();
    return;
  }
  sending_ = true;
  ServiceRequest request;
  request.method = "POST";
  request.url = "/v1/runs";
  request.bearer = token_;
  request.body =
      json{{"leaderboard", item->leaderboard}, {"score", item->score}, {"replay", Base64(item->replay)}}.dump();
  const int64_t id = item->id;
  const int attempts = item->attempts;
  const int64_t score = item->score;
  Send(std::move(request), [this, id, attempts, score](ServiceAnswer answer) {
    sending_ = false;
    const json body = Parse(answer.body);
    if ((answer.status == 202 || answer.status == 200) && body.is_object()) {
      offline_ = false;
      outbox_.Delivered(id, IdOf(body, "run"));
    } else if (answer.status == 401 && !signedInAgain_) {
      // The service no longer knows the token (its database was started afresh, say): one new
      // sign-in per launch, and the reports wait for it.
      signedInAgain_ = true;
      token_.clear();
      log_.Warning("Score service: the service no longer knows this player; signing in anew");
      Register();
      return;
    } else if (TryAgainLater(answer.status)) {
      offline_ = true;
      const double wait =
          std::min(config_.maxRetrySeconds, config_.firstRetrySeconds * std::pow(2.0, std::min(attempts, 30)));
      outbox_.Postpone(id, Now() + std::max<int64_t>(answer.retryAfter, static_cast<int64_t>(std::ceil(wait))));
      nextTry_ = outbox_.NextTry();
      return;  // the service is away: the others wait as well
    } else {
      // Refused for good (a malformed report, a token the service no longer knows): it stays on
      // the local board only.
      outbox_.Remove(id);
      log_.Warning("Score service: a score of " + std::to_string(score) + " was refused (" + Why(answer) +
                   "); it stays on this machine");
    }
    Deliver();
  });
}

void FetchScoresClient::FallBackToLocal(const std::string& leaderboardId, eng::ScoresAnswer answer) {
  offline_ = true;
  DesktopGamesService::LoadScores(leaderboardId, std::move(answer));
}

void FetchScoresClient::LoadScores(const std::string& leaderboardId, eng::ScoresAnswer answer) {
  if (server_.empty()) {
    DesktopGamesService::LoadScores(leaderboardId, std::move(answer));
    return;
  }
  if (!usable_) {
    FallBackToLocal(leaderboardId, std::move(answer));
    return;
  }
  auto load = std::make_shared<BoardLoad>();
  load->leaderboard = leaderboardId;
  load->answer = std::move(answer);
  ServiceRequest request;
  request.url = "/v1/leaderboards/" + leaderboardId + "/top?limit=" + std::to_string(kMaxLoaded);
  Send(std::move(request), [this, load](ServiceAnswer answer) { ShowTop(load, std::move(answer)); });
}

namespace {

// Rows of a top or around list; false when the answer is not one.
bool ReadRows(const ServiceAnswer& answer, const std::string& me, std::vector<eng::LeaderboardScore>& out) {
  const json rows = Parse(answer.body);
  if (answer.status != 200 || !rows.is_array()) return false;
  for (const json& row : rows) {
    const std::optional<int64_t> score = IntOf(row, "score");
    if (!row.is_object() || !score) return false;
    eng::LeaderboardScore s;
    s.playerId = TextOf(row, "name");
    s.value = *score;
    s.formattedValue = std::to_string(s.value);
    s.date = ParseDate(TextOf(row, "date"));
    s.rank = std::max<int64_t>(0, IntOf(row, "rank").value_or(0));
    s.run = IdOf(row, "run");
    s.isLocalPlayer = !me.empty() && IdOf(row, "player") == me;
    out.push_back(std::move(s));
  }
  return true;
}

}  // namespace

void FetchScoresClient::ShowTop(std::shared_ptr<BoardLoad> load, ServiceAnswer answer) {
  if (!ReadRows(answer, player_, load->scores)) {
    load->scores.clear();
    FallBackToLocal(load->leaderboard, std::move(load->answer));
    return;
  }
  offline_ = false;
  load->items = outbox_.All();
  const bool listed =
      std::any_of(load->scores.begin(), load->scores.end(), [](const auto& s) { return s.isLocalPlayer; });
  if (player_.empty() || listed) {
    CheckRuns(load);
    return;
  }
  ServiceRequest request;
  request.url = "/v1/leaderboards/" + load->leaderboard + "/around/" + player_ + "?span=0";
  Send(std::move(request), [this, load](ServiceAnswer answer) { ShowOwnRow(load, std::move(answer)); });
}

void FetchScoresClient::ShowOwnRow(std::shared_ptr<BoardLoad> load, ServiceAnswer answer) {
  std::vector<eng::LeaderboardScore> own;
  if (ReadRows(answer, player_, own))
    for (eng::LeaderboardScore& s : own)
      if (s.isLocalPlayer) load->scores.push_back(std::move(s));
  CheckRuns(load);
}

// The player's runs that the service has not decided yet: each one is asked after in turn, and a
// decided one leaves the outbox.
void FetchScoresClient::CheckRuns(std::shared_ptr<BoardLoad> load) {
  while (load->next < load->items.size()) {
    const eng::ScoresOutbox::Item& item = load->items[load->next];
    if (item.leaderboard != load->leaderboard || item.run.empty()) {
      ++load->next;
      continue;
    }
    ServiceRequest request;
    request.url = "/v1/runs/" + item.run;
    Send(std::move(request), [this, load](ServiceAnswer answer) {
      eng::ScoresOutbox::Item& checked = load->items[load->next++];
      const json run = Parse(answer.body);
      const std::string status = TextOf(run, "status");
      // A run the service no longer knows (its database started afresh) will never be decided.
      if ((answer.status == 200 && (status == "verified" || status == "rejected")) || answer.status == 404) {
        outbox_.Remove(checked.id);
        checked.leaderboard.clear();  // no longer shown as being verified
      }
      CheckRuns(load);
    });
    return;
  }
  Finish(load);
}

void FetchScoresClient::Finish(std::shared_ptr<BoardLoad> load) {
  std::vector<eng::LeaderboardScore>& scores = load->scores;
  eng::AddWaitingReport(scores, load->items, load->leaderboard, name_, kMaxLoaded);
  load->answer(std::move(scores));
}

void FetchScoresClient::LoadReplay(const std::string& run, std::function<void(std::string bytes)> answer) {
  if (IsLocalRun(run)) {  // a best kept on this browser's own board
    DesktopGamesService::LoadReplay(run, std::move(answer));
    return;
  }
  const bool id = !run.empty() && run.size() <= 20 && run.find_first_not_of("0123456789") == std::string::npos;
  if (!usable_ || !id) {
    if (answer) answer({});
    return;
  }
  ServiceRequest request;
  request.url = "/v1/runs/" + run + "/replay";
  Send(std::move(request), [answer = std::move(answer)](ServiceAnswer reply) {
    if (answer) answer(reply.status == 200 ? std::move(reply.body) : std::string());
  });
}

}  // namespace app::web
