// The browser's client of the shared score service, with a stand-in for the browser's fetch that
// the test answers by hand: sign-in, reports through the outbox across reloads, backoff, the
// board, the service's address rules, and answers of the wrong shape.
#include "app/web/FetchScoresClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/web/ServiceUrl.h"
#include "engine/platform/ScoresServiceClient.h"
#include "engine/platform/ScoresSettings.h"
#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"

namespace {

using app::web::FetchScoresClient;
using app::web::ServiceAnswer;
using app::web::ServiceRequest;

// Drives the score client with no network and no waiting. FakeFetch queues each request with its
// callback, and the test answers the oldest one by hand, so the order of answers in a test is also
// a check on the order of requests. Clients made by Launch share the fixture's preferences, scores
// file and hand-moved clock; destroying one and launching another therefore acts as a page reload.
// The tests follow sign-in, renaming, the outbox, the board and replays through good, failed and
// malformed answers, and a table checks which service addresses are accepted.
const std::string kReplay = std::string("\x00\x01replay\xff", 9);
// The nine bytes above give exactly twelve characters, so there is no padding. The final slash
// shows the standard base64 alphabet, not the URL one. The explicit length 9 is needed because a
// plain C string would end at the leading zero byte.
const std::string kReplayBase64 = "AAFyZXBsYXn/";
const std::string kToken = "7f3a9c0e11d2b4a6c8e0f1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6";
constexpr const char* kServer = "http://127.0.0.1:8470";

// Requests wait here until the test answers them, as fetch answers later.
struct FakeFetch {
  struct Call {
    ServiceRequest request;
    std::function<void(ServiceAnswer)> answer;
  };
  std::deque<Call> calls;
  // Keeps a copy of each request after it is answered, while `calls` holds only those still
  // waiting. Tests use the size of this list to prove that nothing more was sent.
  std::vector<ServiceRequest> seen;

  // The returned function points back at this object, so the object must outlive the clients that
  // use it. In the fixture it is a member, while the clients are locals of each test.
  app::web::ServiceTransport Transport() {
    return [this](ServiceRequest request, std::function<void(ServiceAnswer)> answer) {
      // The copy has to be taken before the next line moves the request away.
      seen.push_back(request);
      calls.push_back({std::move(request), std::move(answer)});
    };
  }
  // Answers the oldest request waiting, which must be `method url`.
  void Answer(const std::string& method, const std::string& url, int status, const std::string& body = "",
              int retryAfter = 0) {
    // A fatal assertion leaves only this helper; the calling test carries on after it.
    ASSERT_FALSE(calls.empty()) << "no request waits; expected " << method << " " << url;
    Call call = std::move(calls.front());
    // Taken off the queue before the callback runs, because the callback may send a follow-up. A
    // 401 for a run, for example, queues a new registration, which must then be the oldest request
    // waiting.
    calls.pop_front();
    ASSERT_EQ(call.request.method + " " + call.request.url, method + " " + url);
    ServiceAnswer a;
    a.status = status;
    a.body = body;
    a.retryAfter = retryAfter;
    // Status 0 stands for a fetch that failed without any HTTP answer, so only then is there an
    // error text.
    if (status == 0) a.error = "TypeError: Failed to fetch";
    call.answer(std::move(a));
  }
};

std::string Url(const std::string& path) { return kServer + path; }

class FetchScoresClientTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "fetch-scores-XXXXXX";
    // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real folder name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    log_.SetEcho(false);
    // Lives as long as the fixture, not the client, so what one launch stores the next one reads.
    prefs_ = eng::PreferencesStore::OpenInMemory(log_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A client as a page load makes it, activated; `server` as the page's address names it.
  std::unique_ptr<FetchScoresClient> Launch(const std::string& server = kServer, bool allowPlainHttp = false,
                                            std::optional<std::string> name = std::nullopt) {
    app::web::FetchScoresConfig config;
    // An empty address means the page names no service and the remembered one is used; "off"
    // forgets the remembered one.
    config.server = server;
    config.name = std::move(name);
    config.allowPlainHttp = allowPlainHttp;
    config.playerName = "ann";
    config.scoresPath = folder_ + "/prefs.scores.sqlite";
    // This and the other callbacks read the fixture when they are called, so a test can change the
    // clock or the round's player under a running client.
    config.prefs = [this] { return prefs_.get(); };
    config.replayOf = [](int64_t) { return kReplay; };
    config.playerIdKnown = [this](const std::string& id) { knownPlayer_ = id; };
    // As the engine does: a round runs under the id the game was told, unless a test says otherwise.
    config.roundPlayer = [this] { return roundPlayer_ ? *roundPlayer_ : knownPlayer_; };
    config.now = [this] { return now_; };
    auto client = std::make_unique<FetchScoresClient>(std::move(config), fetch_.Transport(), log_);
    client->Activate();
    return client;
  }
  // Signs in, answering the registration with player 17.
  void SignIn(FetchScoresClient& client) {
    // An optional tells "not answered yet" apart from an answer of false.
    std::optional<bool> ok;
    client.Authenticate([&](bool answer) { ok = answer; });
    // Answer runs the client's callback before it returns, so `ok` is set by the next line. No
    // other request may be waiting when this helper is called, since the oldest is answered first.
    fetch_.Answer("POST", Url("/v1/players"), 201, R"({"player": "17", "token": ")" + kToken + R"("})");
    ASSERT_EQ(ok, std::optional<bool>(true));
  }
  std::optional<std::vector<eng::LeaderboardScore>> Load(FetchScoresClient& client) {
    // Cleared first, so that an earlier board cannot pass for this one. With a service the result
    // is still empty on return, and `loaded_` fills once the test has answered the requests; the
    // local board fills it at once.
    loaded_.reset();
    client.LoadScores("board", [this](std::vector<eng::LeaderboardScore> scores) { loaded_ = std::move(scores); });
    return loaded_;
  }
  std::string AllLogged() const {
    std::string all;
    for (const auto& line : log_.Lines()) all += line.text + "\n";
    return all;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    // Writes each score as rank, player, value and flags, so "40 ann 20 me run 9" is rank 40, the
    // local player, with a replay under run 9. The player field carries the displayed name, not
    // the service's number. A load that has not been answered gives no rows, just like an empty
    // board.
    for (const auto& s : loaded_.value_or(std::vector<eng::LeaderboardScore>{}))
      out.push_back(std::to_string(s.rank) + " " + s.playerId + " " + s.formattedValue +
                    (s.isLocalPlayer ? " me" : "") + (s.pending ? " pending" : "") +
                    (s.run.empty() ? "" : " run " + s.run));
    return out;
  }

  std::string folder_;
  eng::Log log_;
  std::unique_ptr<eng::PreferencesStore> prefs_;
  FakeFetch fetch_;
  std::string knownPlayer_;
  // When empty, a round runs under the id the client last announced. An empty string inside it
  // means a round that began with no player.
  std::optional<std::string> roundPlayer_;
  // In seconds; it moves only when a test adds to it, which makes the retry times exact.
  int64_t now_ = 1'800'000'000;
  std::optional<std::vector<eng::LeaderboardScore>> loaded_;
};

TEST_F(FetchScoresClientTest, SignInRegistersOnceTheTokenIsKeptButNeverLoggedAndBelongsToItsService) {
  {
    auto client = Launch();
    SignIn(*client);
    const nlohmann::json body = nlohmann::json::parse(fetch_.seen[0].body);
    EXPECT_EQ(body, (nlohmann::json{{"name", "ann"}}));
    // A registration has no token to send yet.
    EXPECT_TRUE(fetch_.seen[0].bearer.empty());
    EXPECT_EQ(knownPlayer_, "17");
    EXPECT_EQ(client->playerId(), "17");
    EXPECT_FALSE(client->Offline());
  }
  EXPECT_EQ(prefs_->GetText(eng::ScoresSettings::kServerKey), kServer);
  EXPECT_EQ(prefs_->GetText(eng::ScoresServiceClient::kPlayerKey), "17");
  EXPECT_EQ(prefs_->GetText(eng::ScoresServiceClient::kTokenKey), kToken);
  EXPECT_TRUE(eng::PreferencesStore::IsSecretKey(eng::ScoresServiceClient::kTokenKey));

  // The next load, with the service remembered: no second registration.
  knownPlayer_.clear();
  {
    auto client = Launch("");
    EXPECT_EQ(client->server(), kServer);
    EXPECT_EQ(knownPlayer_, "17") << "the id is known at once, before any round";
    std::optional<bool> ok;
    client->Authenticate([&](bool answer) { ok = answer; });
    EXPECT_EQ(ok, std::optional<bool>(true));
    // Still the one request from the first launch: the stored player and token answer this sign-in
    // without the service.
    EXPECT_EQ(fetch_.seen.size(), 1u);
  }
  EXPECT_EQ(AllLogged().find(kToken), std::string::npos) << AllLogged();

  // Another service: the token is not sent there; a sign-in of its own is made.
  {
    auto client = Launch("https://scores.example.org/");
    EXPECT_EQ(client->server(), "https://scores.example.org");
    // Cleared by the launch itself, before any sign-in, so the first service's token is already
    // gone when the second is first contacted.
    EXPECT_EQ(prefs_->GetText(eng::ScoresServiceClient::kTokenKey), "");
    EXPECT_TRUE(client->playerId().empty());
    client->Authenticate(nullptr);
    ASSERT_EQ(fetch_.calls.size(), 1u);
    EXPECT_EQ(fetch_.calls[0].request.url, "https://scores.example.org/v1/players");
    fetch_.Answer("POST", "https://scores.example.org/v1/players", 503, R"({"error": "database unavailable"})", 1);
    EXPECT_TRUE(client->Offline());
  }
  // The name setting, when there is one, is the name a sign-in registers.
  prefs_->SetText(eng::ScoresSettings::kNameKey, "Zoë");
  {
    auto client = Launch(kServer);
    client->Authenticate(nullptr);
    // The stored name goes ahead of the "ann" that Launch passes as the player name.
    ASSERT_EQ(fetch_.calls.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(fetch_.calls[0].request.body), (nlohmann::json{{"name", "Zoë"}}));
    EXPECT_EQ(fetch_.calls[0].request.url, Url("/v1/players")) << "back to the first service: a sign-in of its own";
    fetch_.Answer("POST", Url("/v1/players"), 0);
  }
  // "off" forgets the service: the local board, and no note that it is offline.
  {
    auto client = Launch("off");
    EXPECT_EQ(client->server(), "");
    EXPECT_EQ(prefs_->GetText(eng::ScoresSettings::kServerKey), "");
    std::optional<bool> ok;
    client->Authenticate([&](bool answer) { ok = answer; });
    EXPECT_EQ(ok, std::optional<bool>(true)) << "the local board signs in";
    client->ReportScore(5, "board", nullptr);
    ASSERT_TRUE(Load(*client));
    // A local row has rank 0, and its run id is made of "local", the board and the player name.
    // The name is "ann" even though the name setting now says otherwise.
    EXPECT_EQ(Rows(), std::vector<std::string>{"0 ann 5 me run local:board:ann"});
    EXPECT_FALSE(client->Offline());
    // The best's replay is kept on this board, to watch with no service at all.
    std::optional<std::string> bytes;
    client->LoadReplay("local:board:ann", [&](std::string b) { bytes = std::move(b); });
    EXPECT_EQ(bytes, kReplay);
  }
  // One registration in the first launch, one at the other service and one back at the first; the
  // remembered launch and "off" sent nothing.
  EXPECT_EQ(fetch_.seen.size(), 3u);
  // The token may travel as the bearer, never inside a body.
  for (const ServiceRequest& r : fetch_.seen) EXPECT_EQ(r.body.find(kToken), std::string::npos);
  EXPECT_EQ(AllLogged().find(kToken), std::string::npos) << AllLogged();
}

TEST_F(FetchScoresClientTest, ANameThePageGivesIsKeptAndAChangedOneReachesTheServiceOnce) {
  {
    auto client = Launch(kServer, false, "Ann B");
    SignIn(*client);
    EXPECT_EQ(nlohmann::json::parse(fetch_.seen[0].body), (nlohmann::json{{"name", "Ann B"}}));
  }
  EXPECT_EQ(prefs_->GetText(eng::ScoresSettings::kNameKey), "Ann B");
  // The same name again, or none: nothing to tell.
  for (const std::optional<std::string>& name : {std::optional<std::string>("Ann B"), std::optional<std::string>()}) {
    auto client = Launch("", false, name);
    client->Authenticate(nullptr);
    // The only request so far is the registration of the first launch, which already carried this
    // name.
    EXPECT_EQ(fetch_.seen.size(), 1u);
  }
  // A new name is kept and sent with the token; one the service could not take is sent next time.
  {
    auto client = Launch("", false, "Cleo");
    std::optional<bool> ok;
    client->Authenticate([&](bool answer) { ok = answer; });
    EXPECT_EQ(ok, std::optional<bool>(true)) << "signed in at once, not after the rename";
    ASSERT_EQ(fetch_.calls.size(), 1u);
    EXPECT_EQ(fetch_.calls[0].request.bearer, kToken);
    EXPECT_EQ(nlohmann::json::parse(fetch_.calls[0].request.body), (nlohmann::json{{"name", "Cleo"}}));
    // The rename is still unanswered here, so a second sign-in must not queue another.
    client->Authenticate(nullptr);
    EXPECT_EQ(fetch_.calls.size(), 1u) << "one rename at a time";
    fetch_.Answer("PATCH", Url("/v1/players/me"), 503, R"({"error": "database unavailable"})");
  }
  // The new name stays stored although the service failed, which is how the next launch, given no
  // name, still knows what to send.
  EXPECT_EQ(prefs_->GetText(eng::ScoresSettings::kNameKey), "Cleo");
  {
    auto client = Launch("");
    client->Authenticate(nullptr);
    fetch_.Answer("PATCH", Url("/v1/players/me"), 200, R"({"player": "17", "name": "Cleo"})");
    EXPECT_NE(AllLogged().find("the player's name on the board is now 'Cleo'"), std::string::npos) << AllLogged();
  }
  {
    auto client = Launch("");
    client->Authenticate(nullptr);
    EXPECT_TRUE(fetch_.calls.empty()) << "told once";
  }
  // One registration and two renames: the one that met a 503 and the one that succeeded.
  EXPECT_EQ(fetch_.seen.size(), 3u);
}

TEST_F(FetchScoresClientTest, AReportCarriesItsReplayWaitsOutTheServiceAndIsDeliveredOnceAcrossReloads) {
  {
    auto client = Launch();
    // Before the first sign-in a round stays on this machine.
    client->ReportScore(3, "board", nullptr);
    // With no player yet there is nobody to report for, and the score is not queued for later
    // either.
    EXPECT_TRUE(client->Outbox().empty());
    SignIn(*client);

    std::optional<bool> taken;
    client->ReportScore(12, "board", [&](bool ok) { taken = ok; });
    // The callback has run although the request below is still unanswered: it speaks for the local
    // board, not for the service.
    EXPECT_EQ(taken, std::optional<bool>(true)) << "the local board has it at once";
    ASSERT_EQ(fetch_.calls.size(), 1u);
    const ServiceRequest& sent = fetch_.calls[0].request;
    EXPECT_EQ(sent.bearer, kToken);
    EXPECT_EQ(nlohmann::json::parse(sent.body),
              (nlohmann::json{{"leaderboard", "board"}, {"score", 12}, {"replay", kReplayBase64}}));
    // The service is away: the report waits 2 s, then 4 s, or what Retry-After says.
    fetch_.Answer("POST", Url("/v1/runs"), 0);
    EXPECT_TRUE(client->Offline());
    // The first failure sets a wait of 2 s, so one second is too early and the next one sends.
    // After the second failure the wait is 4 s, tested the same way as 3 and then 1.
    now_ += 1;
    client->Poll();
    EXPECT_TRUE(fetch_.calls.empty()) << "not before its time";
    now_ += 1;
    client->Poll();
    fetch_.Answer("POST", Url("/v1/runs"), 503);
    now_ += 3;
    client->Poll();
    EXPECT_TRUE(fetch_.calls.empty());
    now_ += 1;
    client->Poll();
    fetch_.Answer("POST", Url("/v1/runs"), 429, R"({"error": "too many submissions"})", 30);
    // One second short of the 30 the service asked for; the missing second is added after the
    // reload.
    now_ += 29;
    client->Poll();
    EXPECT_TRUE(fetch_.calls.empty()) << "Retry-After is longer than the backoff";
    ASSERT_EQ(client->Outbox().size(), 1u);
    // The three failures so far: no connection, 503 and 429.
    EXPECT_EQ(client->Outbox()[0].attempts, 3);
  }
  // A reload: the report is still there and goes once its time comes.
  {
    auto client = Launch("");
    client->Authenticate(nullptr);
    // The retry time survives the reload too: 29 of the 30 seconds have passed, so neither
    // launching nor signing in sends the report early.
    EXPECT_TRUE(fetch_.calls.empty());
    now_ += 1;
    client->Poll();
    ASSERT_EQ(fetch_.calls.size(), 1u);
    // Entry 0 is the registration, so entry 1 is the first attempt at this report.
    EXPECT_EQ(fetch_.calls[0].request.body, fetch_.seen[1].body) << "the same submission again";
    fetch_.Answer("POST", Url("/v1/runs"), 202, R"({"run": "41", "status": "pending"})");
    EXPECT_FALSE(client->Offline());
    // Accepted is not yet verified: the report stays in the outbox under its run id, so that the
    // board can ask about it and show it as pending.
    ASSERT_EQ(client->Outbox().size(), 1u);
    EXPECT_EQ(client->Outbox()[0].run, "41");
    // Far beyond any wait used above. If the delivered report were sent again, it would be the
    // oldest request, would take the 400 meant for the score of 2, and would leave that one
    // waiting.
    now_ += 10000;
    client->Poll();
    client->ReportScore(2, "board", nullptr);  // a lower score is still a report of its own
    fetch_.Answer("POST", Url("/v1/runs"), 400, R"({"error": "score must be a whole number"})");
    EXPECT_TRUE(fetch_.calls.empty()) << "a refused report is not sent again, nor is a delivered one";
    // Only run 41 is left; the refused score was dropped.
    ASSERT_EQ(client->Outbox().size(), 1u);
    EXPECT_NE(AllLogged().find("a score of 2 was refused (status 400)"), std::string::npos) << AllLogged();
  }
  int runsSent = 0;
  for (const ServiceRequest& r : fetch_.seen) runsSent += r.url == Url("/v1/runs") ? 1 : 0;
  // Four attempts for the score of 12 (three failures and the 202) and one for the score of 2.
  EXPECT_EQ(runsSent, 5);
}

TEST_F(FetchScoresClientTest, TheBoardShowsTheTopTheOwnRankAndRunsBeingVerifiedAndFallsBackOffline) {
  auto client = Launch();
  SignIn(*client);
  client->ReportScore(30, "board", nullptr);
  // The run id comes as a number here and as text for the next report; both forms have to work.
  fetch_.Answer("POST", Url("/v1/runs"), 202, R"({"run": 41, "status": "pending"})");
  client->ReportScore(35, "board", nullptr);
  fetch_.Answer("POST", Url("/v1/runs"), 202, R"({"run": "42", "status": "pending"})");

  std::string top = "[";
  // Row i has rank i, score 200 - i and run 500 + i, and none of the ten belongs to player 17.
  // That absence is what makes the client ask for the player's own row.
  for (int i = 1; i <= 10; ++i)
    top += std::string(i > 1 ? "," : "") + R"({"rank": )" + std::to_string(i) + R"(, "player": ")" +
           std::to_string(100 + i) + R"(", "name": "p)" + std::to_string(i) + R"(", "score": )" +
           std::to_string(200 - i) + R"(, "date": "2026-12-24T17:05:09Z", "run": ")" + std::to_string(500 + i) +
           R"("})";
  top += "]";
  // Nothing is delivered until the top, the own row and the state of both queued runs have been
  // answered.
  EXPECT_FALSE(Load(*client));
  fetch_.Answer("GET", Url("/v1/leaderboards/board/top?limit=10"), 200, top);
  fetch_.Answer(
      "GET", Url("/v1/leaderboards/board/around/17?span=0"), 200,
      R"([{"rank": 40, "player": "17", "name": "ann", "score": 20, "date": "2026-12-24T17:05:09Z", "run": "9"}])");
  // A verified run is decided and leaves the outbox, while the pending one below stays and gets a
  // row of its own.
  fetch_.Answer("GET", Url("/v1/runs/41"), 200, R"({"run": "41", "status": "verified", "score": 30})");
  fetch_.Answer("GET", Url("/v1/runs/42"), 200, R"({"run": "42", "status": "pending", "score": 35})");
  ASSERT_TRUE(loaded_);
  std::vector<std::string> expected;
  // The board keeps ten lines in all: the own rank and the pending run take two, so only eight of
  // the top ten remain.
  for (int i = 1; i <= 8; ++i)
    expected.push_back(std::to_string(i) + " p" + std::to_string(i) + " " + std::to_string(200 - i) + " run " +
                       std::to_string(500 + i));
  expected.push_back("40 ann 20 me run 9");
  // A run still being verified has no place yet, hence rank 0.
  expected.push_back("0 ann 35 me pending run 42");
  EXPECT_EQ(Rows(), expected);
  // The row's time ends in Z, so it must be read as UTC; read as local time it would be off by the
  // zone's offset.
  EXPECT_EQ(loaded_->front().date, std::chrono::system_clock::from_time_t(1798131909));
  ASSERT_EQ(client->Outbox().size(), 1u) << "the decided run left the outbox";
  EXPECT_FALSE(client->Offline());

  // In the top ten: no own row asked for; the run being verified is still shown.
  Load(*client);
  // The player is a number and the date is no date. The row must still be recognised as the local
  // player's, which is why no request for an own row follows.
  fetch_.Answer("GET", Url("/v1/leaderboards/board/top?limit=10"), 200,
                R"([{"rank": 1, "player": 17, "name": "ann", "score": 30, "date": "x", "run": "41"}])");
  fetch_.Answer("GET", Url("/v1/runs/42"), 200, R"({"status": "verified", "score": 35})");
  // Run 42 is verified now, so its pending row goes, although this top list was answered without
  // it.
  EXPECT_EQ(Rows(), std::vector<std::string>{"1 ann 30 me run 41"});
  EXPECT_TRUE(client->Outbox().empty());

  // The service away, or answering nonsense: the local board, marked offline.
  for (const auto& [status, body] : {std::pair{0, ""},
                                     {500, R"({"error": "internal error"})"},
                                     {200, "{}"},
                                     {200, R"([{"score": "1"}])"},
                                     {200, "not json"}}) {
    Load(*client);
    fetch_.Answer("GET", Url("/v1/leaderboards/board/top?limit=10"), status, body);
    // The local board holds the better of the two reported scores, 30 and 35, and shows it in a
    // single row.
    EXPECT_EQ(Rows(), std::vector<std::string>{"0 ann 35 me run local:board:ann"}) << body;
    EXPECT_TRUE(client->Offline()) << body;
  }
  // One bad answer to the top list ends the load: no own row is asked for afterwards.
  EXPECT_TRUE(fetch_.calls.empty());
}

TEST_F(FetchScoresClientTest, AnswersOfTheWrongShapeChangeNothingAndNeverReachARequestPath) {
  auto client = Launch();
  // In turn: no token, a token that is not text, an id with path characters, an id that is a list,
  // a body that is no object, an empty body and an empty token.
  for (const char* body :
       {R"({"player": 17})", R"({"player": "17", "token": 5})", R"({"player": "../x", "token": "t"})",
        R"({"player": [], "token": "t"})", R"([1, 2])", "", R"({"player": "17", "token": ""})"}) {
    std::optional<bool> ok;
    client->Authenticate([&](bool answer) { ok = answer; });
    // Each pass finds a fresh registration waiting, because the failed one before it stored no
    // player.
    fetch_.Answer("POST", Url("/v1/players"), 201, body);
    EXPECT_EQ(ok, std::optional<bool>(false)) << body;
    EXPECT_TRUE(client->playerId().empty()) << body;
  }
  SignIn(*client);
  // Rows with odd fields still show; their ids are only used when they are ids.
  Load(*client);
  // The ranks, one text and one negative, both become 0, and the missing or numeric names become
  // blank. The largest signed 64-bit score and the largest unsigned 64-bit run id must come
  // through exactly, while the run id with a question mark is dropped.
  fetch_.Answer("GET", Url("/v1/leaderboards/board/top?limit=10"), 200,
                R"([{"rank": "1", "player": "17/../../x", "name": 4, "score": 9223372036854775807, "run": "1?x"},
                    {"rank": -3, "score": 1, "run": 18446744073709551615}])");
  fetch_.Answer("GET", Url("/v1/leaderboards/board/around/17?span=0"), 404, R"({"error": "no verified run"})");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0  9223372036854775807", "0  1 run 18446744073709551615"}));
  std::optional<std::string> bytes;
  // Path characters, nothing at all, a letter among digits and a number of 21 digits: each is
  // answered with empty bytes at once, and no request is made.
  for (const char* run : {"1/../../v1/players", "", "12a", "123456789012345678901"}) {
    bytes.reset();
    client->LoadReplay(run, [&](std::string b) { bytes = std::move(b); });
    EXPECT_EQ(bytes, std::optional<std::string>("")) << run;
  }
  EXPECT_TRUE(fetch_.calls.empty());
  client->LoadReplay("7", [&](std::string b) { bytes = std::move(b); });
  fetch_.Answer("GET", Url("/v1/runs/7/replay"), 200, kReplay);
  EXPECT_EQ(bytes, kReplay);
  client->LoadReplay("8", [&](std::string b) { bytes = std::move(b); });
  fetch_.Answer("GET", Url("/v1/runs/8/replay"), 404, R"({"error": "no such run"})");
  // `bytes` still held run 7's replay, so an empty value proves that the callback ran for the
  // failed load.
  EXPECT_EQ(bytes, std::optional<std::string>(""));
}

TEST_F(FetchScoresClientTest, AServiceThatForgotThePlayerGetsOneNewSignInAndNoReplayOfTheOldId) {
  auto client = Launch();
  SignIn(*client);
  // A round that began before the sign-in came back: its replay is not bound to the player.
  roundPlayer_ = "";
  client->ReportScore(8, "board", nullptr);
  // The client is signed in as player 17 but the round ran under no id, so the score stays on this
  // machine.
  EXPECT_TRUE(fetch_.calls.empty());
  EXPECT_TRUE(client->Outbox().empty());
  roundPlayer_.reset();

  client->ReportScore(9, "board", nullptr);
  fetch_.Answer("POST", Url("/v1/runs"), 401, R"({"error": "unknown token"})");
  ASSERT_EQ(fetch_.calls.size(), 1u);
  // The answer to the 401 is a registration, sent without the token the service has just rejected.
  EXPECT_TRUE(fetch_.calls[0].request.bearer.empty());
  fetch_.Answer("POST", Url("/v1/players"), 201, R"({"player": "23", "token": "new-token"})");
  EXPECT_EQ(knownPlayer_, "23");
  EXPECT_EQ(prefs_->GetText(eng::ScoresServiceClient::kTokenKey), "new-token");
  // The report was made under the old id, so a successful new sign-in discards it where one might
  // expect a resend.
  EXPECT_TRUE(client->Outbox().empty()) << "the round of player 17 cannot go as player 23's";
  EXPECT_TRUE(fetch_.calls.empty());
  EXPECT_NE(AllLogged().find("signing in anew"), std::string::npos);

  // A second 401 in the same launch: refused for good, no third sign-in.
  client->ReportScore(10, "board", nullptr);
  ASSERT_EQ(fetch_.calls.size(), 1u);
  EXPECT_EQ(fetch_.calls[0].request.bearer, "new-token");
  fetch_.Answer("POST", Url("/v1/runs"), 401, R"({"error": "unknown token"})");
  // The one new sign-in per launch is used up, so this 401 counts as a refusal and the report is
  // dropped.
  EXPECT_TRUE(fetch_.calls.empty());
  EXPECT_TRUE(client->Outbox().empty());

  // A run the service no longer knows leaves the outbox once the board asks after it.
  client->ReportScore(11, "board", nullptr);
  fetch_.Answer("POST", Url("/v1/runs"), 202, R"({"run": "5", "status": "pending"})");
  Load(*client);
  fetch_.Answer("GET", Url("/v1/leaderboards/board/top?limit=10"), 200, "[]");
  // The 23 in the address shows that the board follows the new id.
  fetch_.Answer("GET", Url("/v1/leaderboards/board/around/23?span=0"), 404, R"({"error": "no verified run"})");
  // A 404 for the run itself removes the report; otherwise it would be shown as pending at every
  // load.
  fetch_.Answer("GET", Url("/v1/runs/5"), 404, R"({"error": "no such run"})");
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(client->Outbox().empty());
}

TEST_F(FetchScoresClientTest, AnAnswerAfterTheClientIsGoneFindsNobody) {
  auto client = Launch();
  bool answered = false;
  client->Authenticate([&](bool) { answered = true; });
  // The registration is still waiting in the fake with the client's callback inside, so the answer
  // below arrives for a client that no longer exists. It must neither call the test's callback nor
  // store a token.
  client.reset();
  fetch_.Answer("POST", Url("/v1/players"), 201, R"({"player": "17", "token": "t"})");
  EXPECT_FALSE(answered);
  EXPECT_EQ(prefs_->GetText(eng::ScoresServiceClient::kTokenKey), "");
}

TEST(ServiceUrl, PlainHttpOnlyToThisMachineAndNoCredentialsInTheAddress) {
  struct Case {
    const char* url;
    bool allowPlainHttp;
    bool usable;
  };
  // Plain http passes for the IPv4 loopback range, for localhost in upper or lower case and for
  // the IPv6 loopback; another host needs the flag. Lookalikes fail: a longer host name that
  // begins with a loopback address, a last part of 256, or only three parts. Credentials, a query
  // or a fragment are refused even with https, as are a missing scheme and a missing host.
  const Case cases[] = {
      {"https://scores.example.org", false, true},
      {"HTTPS://scores.example.org:8443/", false, true},
      {"http://127.0.0.1:8470", false, true},
      {"http://127.9.8.7", false, true},
      {"http://localhost:8470", false, true},
      {"http://LocalHost", false, true},
      {"http://[::1]:8470", false, true},
      {"http://192.168.1.5:8470", false, false},
      {"http://192.168.1.5:8470", true, true},
      {"http://127.0.0.1.example.org", false, false},
      {"http://128.0.0.1", false, false},
      {"http://127.0.0.256", false, false},
      {"http://127.0.0", false, false},
      {"http://localhost.example.org", false, false},
      {"http://[::2]", false, false},
      {"ftp://127.0.0.1", false, false},
      {"127.0.0.1:8470", false, false},
      {"https://", false, false},
      {"https://user:pw@scores.example.org", false, false},
      {"https://scores.example.org/?next=/x", false, false},
      {"https://scores.example.org#x", false, false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(app::web::IsUsableServiceUrl(c.url, c.allowPlainHttp, why), c.usable) << c.url;
    // The reason is filled in exactly when the address is refused.
    EXPECT_EQ(why.empty(), c.usable) << c.url << ": " << why;
  }
  // Every trailing slash goes, so that adding a path that begins with one does not double it.
  EXPECT_EQ(app::web::ServiceBase("https://scores.example.org//"), "https://scores.example.org");
}

TEST_F(FetchScoresClientTest, AnAddressThatMayNotBeUsedKeepsScoresHereWithTheOfflineNote) {
  auto client = Launch("http://192.168.1.5:8470");
  // Offline from the start: the address was refused at launch, before any request could fail.
  EXPECT_TRUE(client->Offline());
  EXPECT_NE(AllLogged().find("is not used (plain http:// is only used to this machine"), std::string::npos);
  std::optional<bool> ok;
  client->Authenticate([&](bool answer) { ok = answer; });
  client->ReportScore(4, "board", nullptr);
  ASSERT_TRUE(Load(*client));
  EXPECT_EQ(Rows(), std::vector<std::string>{"0 ann 4 me run local:board:ann"});
  // Signing in, reporting and loading the board were all served on this machine.
  EXPECT_TRUE(fetch_.seen.empty());
  // The same address with plain http allowed: now a registration goes out to it.
  auto lan = Launch("http://192.168.1.5:8470", true);
  lan->Authenticate(nullptr);
  ASSERT_EQ(fetch_.calls.size(), 1u);
  EXPECT_EQ(fetch_.calls[0].request.url, "http://192.168.1.5:8470/v1/players");
}

}  // namespace
