// The game's client of the shared score service, against a fake service on loopback: sign-in,
// reports with their replay through the outbox, retries, the board, and a service that is away
// or never answers.
#include "engine/platform/ScoresServiceClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/platform/GamesService.h"
#include "engine/platform/HttpClient.h"
#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"
#include "tests/engine/platform/FakeScoresService.h"
#include "tests/support/SilentListener.h"

namespace {

using eng::ScoresServiceClient;
using enginetest::FakeScoresService;

const std::string kReplay = std::string("\x00\x01replay bytes\xff", 15);

class ScoresServiceClientTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "scores-client-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    log_.SetEcho(false);
    prefs_ = eng::PreferencesStore::OpenInMemory(log_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A client as a launch of the game makes it, activated, with a service at `url`.
  std::unique_ptr<ScoresServiceClient> Launch(const std::string& url) {
    eng::ScoresServiceConfig config;
    config.url = url;
    config.playerName = name_;
    config.scoresPath = folder_ + "/prefs.scores.sqlite";
    config.prefs = [this] { return prefs_.get(); };
    config.mainThread = queue_;
    config.replayOf = [](int64_t) { return kReplay; };
    config.playerIdKnown = [this](const std::string& id) { knownPlayer_ = id; };
    config.firstRetrySeconds = 0.05;  // whole seconds in the outbox: one second, then two, ...
    config.requestSeconds = 5;
    auto client = std::make_unique<ScoresServiceClient>(std::move(config), log_);
    client->Activate();
    return client;
  }
  // Runs the main thread's queue, as frames do, until `done` or 10 s have passed.
  template <class Done>
  // A deadline in time, not in turns: retries back off for seconds, and a loaded machine stretches them.
  bool Pump(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      queue_->Deliver();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool SignIn(ScoresServiceClient& client) {
    std::optional<bool> answer;
    client.Authenticate([&](bool ok) { answer = ok; });
    return Pump([&] { return answer.has_value(); }) && *answer;
  }
  std::vector<eng::LeaderboardScore> Load(ScoresServiceClient& client) {
    std::optional<std::vector<eng::LeaderboardScore>> answer;
    client.LoadScores("board", [&](std::vector<eng::LeaderboardScore> scores) { answer = std::move(scores); });
    EXPECT_TRUE(Pump([&] { return answer.has_value(); }));
    return answer.value_or(std::vector<eng::LeaderboardScore>{});
  }
  int Runs(FakeScoresService& service) {
    const std::lock_guard<std::mutex> lock(service.mutex);
    return static_cast<int>(service.runs.size());
  }
  bool AllDelivered(ScoresServiceClient& client) {
    for (const auto& item : client.Outbox())
      if (item.run.empty()) return false;
    return true;
  }

  std::string folder_;
  eng::Log log_;
  std::unique_ptr<eng::PreferencesStore> prefs_;
  std::shared_ptr<eng::MainThreadQueue> queue_ = std::make_shared<eng::MainThreadQueue>();
  std::string knownPlayer_;
  std::string name_ = "ann";  // the name setting of the next launch
};

TEST_F(ScoresServiceClientTest, SignInRegistersOnceAndTheTokenIsNeverLogged) {
  FakeScoresService service;
  service.Start();
  {
    auto client = Launch(service.url());
    EXPECT_TRUE(client->playerId().empty());
    ASSERT_TRUE(SignIn(*client));
    EXPECT_EQ(client->playerId(), "17");
    EXPECT_EQ(knownPlayer_, "17") << "the game mixes the id into its rounds";
  }
  EXPECT_EQ(prefs_->GetText(ScoresServiceClient::kPlayerKey), "17");
  EXPECT_EQ(prefs_->GetText(ScoresServiceClient::kTokenKey), service.token);
  EXPECT_TRUE(eng::PreferencesStore::IsSecretKey(ScoresServiceClient::kTokenKey)) << "kept out of the dump";
  knownPlayer_.clear();
  auto next = Launch(service.url());
  EXPECT_EQ(knownPlayer_, "17") << "known from the store at the next launch";
  ASSERT_TRUE(SignIn(*next));
  EXPECT_EQ(service.registrations, 1) << "registered once";
  EXPECT_EQ(service.registeredName, "ann");
  for (const auto& line : log_.Lines()) EXPECT_EQ(line.text.find(service.token), std::string::npos) << line.text;
}

// A name changed in the settings reaches the service at the next sign-in, with the player's
// token; a service out of reach is told at a later launch; an unchanged name is not sent again.
TEST_F(ScoresServiceClientTest, ANameChangedInTheSettingsReachesTheServiceAtTheNextSignIn) {
  FakeScoresService service;
  const int port = service.Start();
  auto nameSent = [&] { return prefs_->GetText(ScoresServiceClient::kNameSentKey); };
  auto launch = [&](const std::string& name, auto until) {
    name_ = name;
    auto client = Launch(service.url());
    EXPECT_TRUE(SignIn(*client));
    EXPECT_TRUE(Pump(until)) << name;
    client->WaitIdle(std::chrono::seconds(10));
    queue_->Deliver();
  };
  launch("ann", [&] { return nameSent() == "ann"; });
  launch("ann", [] { return true; });
  {
    const std::lock_guard<std::mutex> lock(service.mutex);
    EXPECT_EQ(service.renames, 0) << "nothing changed";
  }
  launch("Bea Ö", [&] { return nameSent() == "Bea Ö"; });
  {
    const std::lock_guard<std::mutex> lock(service.mutex);
    EXPECT_EQ(service.renames, 1);
    EXPECT_EQ(service.renamedTo, "Bea Ö");
    EXPECT_EQ(service.registrations, 1) << "the same player, renamed";
  }
  service.Stop();
  auto logged = [&](const std::string& part) {
    for (const auto& line : log_.Lines())
      if (line.text.find(part) != std::string::npos) return true;
    return false;
  };
  launch("Cy", [&] { return logged("the new name could not be sent"); });
  EXPECT_EQ(nameSent(), "Bea Ö");
  ASSERT_EQ(service.Start(port), port);
  launch("Cy", [&] { return nameSent() == "Cy"; });
  const std::lock_guard<std::mutex> lock(service.mutex);
  EXPECT_EQ(service.renamedTo, "Cy");
  EXPECT_EQ(service.renames, 2);
}

TEST_F(ScoresServiceClientTest, AReportCarriesItsReplayAndTheLocalBoardHasItAtOnce) {
  FakeScoresService service;
  service.Start();
  auto client = Launch(service.url());
  std::optional<bool> signedIn, early;
  client->Authenticate([&](bool ok) { signedIn = ok; });
  client->ReportScore(5, "board", [&](bool ok) { early = ok; });  // before the service answered
  EXPECT_EQ(early, true) << "the local board took it";
  ASSERT_TRUE(Pump([&] { return signedIn.has_value(); }));
  std::optional<bool> taken;
  client->ReportScore(42, "board", [&](bool ok) { taken = ok; });
  EXPECT_EQ(taken, true) << "answered by the local board, inside the call";
  ASSERT_TRUE(Pump([&] { return Runs(service) == 1 && AllDelivered(*client); }));
  const std::lock_guard<std::mutex> lock(service.mutex);
  EXPECT_EQ(service.runs[0].score, 42) << "the round before the sign-in stays local";
  EXPECT_EQ(service.runs[0].leaderboard, "board");
  EXPECT_EQ(service.runs[0].replayBase64, eng::Base64(kReplay));
  EXPECT_EQ(service.authorizations.back(), "Bearer " + service.token);
  ASSERT_EQ(client->Outbox().size(), 1u);
  EXPECT_EQ(client->Outbox()[0].run, "1") << "kept until the service decides it";
}

// Offline for three rounds, then the service is back (at the next launch): each report is sent
// once, and a busy service (503, 429 with Retry-After) is tried again until it takes them.
TEST_F(ScoresServiceClientTest, ReportsThatCannotBeDeliveredWaitAndGoOnceAcrossLaunches) {
  FakeScoresService service;
  const int port = service.Start();
  {
    auto client = Launch(service.url());
    ASSERT_TRUE(SignIn(*client));
  }
  service.Stop();
  {
    auto offline = Launch(service.url());
    for (int score : {11, 12, 13}) offline->ReportScore(score, "board", nullptr);
    ASSERT_TRUE(Pump([&] {
      const auto items = offline->Outbox();
      return items.size() == 3 && std::all_of(items.begin(), items.end(), [](const auto& i) { return i.attempts > 0; });
    }));
    EXPECT_TRUE(offline->Offline());
  }
  ASSERT_EQ(service.Start(port), port);
  service.failFirst = {503, 503, 429};
  service.retryAfter = 1;
  auto online = Launch(service.url());
  ASSERT_TRUE(Pump([&] { return Runs(service) == 3 && AllDelivered(*online); }))
      << service.submissions << " submissions; " << online->Outbox().size() << " in the outbox; " << [&] {
           std::string all;
           for (const auto& l : log_.Lines()) all += l.text + "\n";
           return all;
         }();
  const std::lock_guard<std::mutex> lock(service.mutex);
  EXPECT_EQ(service.submissions, 6) << "three refusals, then each report once";
  std::vector<int64_t> scores;
  for (const auto& run : service.runs) scores.push_back(run.score);
  EXPECT_EQ(scores, (std::vector<int64_t>{11, 12, 13}));
  EXPECT_FALSE(online->Offline());
}

// A launch with a stored sign-in and a report due: waiting for the client to be idle waits for
// that delivery, however late the client's thread starts (a short headless launch relies on it).
TEST_F(ScoresServiceClientTest, WaitingForIdleAtLaunchWaitsForTheReportsThatAreDue) {
  FakeScoresService service;
  service.Start();
  {
    auto client = Launch(service.url());
    ASSERT_TRUE(SignIn(*client));
    service.failFirst = {503};
    client->ReportScore(9, "board", nullptr);
    ASSERT_TRUE(Pump([&] { return !client->Outbox().empty() && client->Outbox()[0].attempts == 1; }));
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the retry is due (whole seconds)
  auto next = Launch(service.url());
  EXPECT_TRUE(next->WaitIdle(std::chrono::seconds(10)));
  EXPECT_EQ(Runs(service), 1);
}

// The service's database started afresh: the token is unknown (401). The client signs in anew,
// once a launch; reports of rounds played under the old id stay on this machine (their replays are
// bound to it), later ones go under the new sign-in, and a run the service forgot leaves the outbox.
TEST_F(ScoresServiceClientTest, AServiceThatForgotThePlayerGetsOneNewSignInAndEarlierRoundsStayLocal) {
  FakeScoresService service;
  service.Start();
  auto client = Launch(service.url());
  ASSERT_TRUE(SignIn(*client));
  client->ReportScore(5, "board", nullptr);
  ASSERT_TRUE(Pump([&] { return Runs(service) == 1 && AllDelivered(*client); }));
  auto forget = [&](char token, const std::string& player) {
    const std::lock_guard<std::mutex> lock(service.mutex);
    service.token = std::string(64, token);
    service.player = player;
    service.runs.clear();
  };
  forget('b', "18");
  client->ReportScore(6, "board", nullptr);
  ASSERT_TRUE(Pump([&] { return client->playerId() == "18" && client->Outbox().empty(); }))
      << client->Outbox().size() << " in the outbox";
  EXPECT_EQ(knownPlayer_, "18") << "the game plays its next round under the new id";
  EXPECT_EQ(prefs_->GetText(ScoresServiceClient::kPlayerKey), "18");
  EXPECT_EQ(prefs_->GetText(ScoresServiceClient::kTokenKey), std::string(64, 'b'));
  auto logged = [&](const std::string& part) {
    for (const auto& line : log_.Lines())
      if (line.text.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(logged("2 reports of rounds played under the earlier sign-in cannot be sent under the new one"))
      << "the delivered run of player 17 and the one refused";
  {
    const std::lock_guard<std::mutex> lock(service.mutex);
    EXPECT_EQ(service.registrations, 2);
    EXPECT_TRUE(service.runs.empty()) << "nothing of player 17 was sent under 18's token";
  }

  client->ReportScore(7, "board", nullptr);
  ASSERT_TRUE(Pump([&] { return Runs(service) == 1 && AllDelivered(*client) && !client->Outbox().empty(); }));
  {
    const std::lock_guard<std::mutex> lock(service.mutex);
    EXPECT_EQ(service.runs[0].score, 7);
    EXPECT_EQ(service.authorizations.back(), "Bearer " + std::string(64, 'b'));
    service.runStatus["1"] = "unknown";
  }
  Load(*client);
  EXPECT_TRUE(client->Outbox().empty()) << "a run the service no longer knows is never decided";

  // Forgotten again in the same launch: no second sign-in; the report stays on this machine.
  forget('c', "19");
  client->ReportScore(8, "board", nullptr);
  ASSERT_TRUE(Pump([&] { return client->Outbox().empty(); }));
  EXPECT_TRUE(logged("a score of 8 was refused (status 401)"));
  const std::lock_guard<std::mutex> lock(service.mutex);
  EXPECT_EQ(service.registrations, 2);
  EXPECT_EQ(client->playerId(), "18");
}

TEST_F(ScoresServiceClientTest, TheBoardShowsTheTopTheOwnRankAndRunsBeingVerified) {
  FakeScoresService service;
  service.Start();
  service.topJson =
      R"([{"rank": 1, "player": "3", "name": "zoe", "score": 90, "date": "2026-12-24T17:05:09Z", "run": "8"},
                        {"rank": 2, "player": "4", "name": "bob", "score": 70, "date": "2026-12-24T18:00:00Z", "run": 9}])";
  service.aroundJson["17"] =
      R"([{"rank": 37, "player": "17", "name": "ann", "score": 12, "date": "2026-12-25T10:00:00Z", "run": "31"}])";
  auto client = Launch(service.url());
  ASSERT_TRUE(SignIn(*client));
  client->ReportScore(50, "board", nullptr);
  ASSERT_TRUE(Pump([&] { return AllDelivered(*client) && !client->Outbox().empty(); }));

  const auto scores = Load(*client);
  ASSERT_EQ(scores.size(), 4u);
  EXPECT_EQ(scores[0].playerId, "zoe");
  EXPECT_EQ(scores[0].rank, 1);
  EXPECT_EQ(scores[0].run, "8");
  EXPECT_EQ(eng::FormatDateTime(scores[0].date).substr(0, 4), "2026");
  EXPECT_EQ(scores[1].run, "9");
  EXPECT_EQ(scores[2].rank, 37);
  EXPECT_TRUE(scores[2].isLocalPlayer);
  EXPECT_FALSE(scores[2].pending);
  EXPECT_EQ(scores[3].value, 50);
  EXPECT_TRUE(scores[3].pending) << "the new best is still being verified";
  EXPECT_FALSE(client->Offline());

  // Once decided, the run leaves the outbox.
  {
    const std::lock_guard<std::mutex> lock(service.mutex);
    service.runStatus["1"] = "verified";
  }
  EXPECT_EQ(Load(*client).size(), 3u);
  EXPECT_TRUE(client->Outbox().empty());

  std::optional<std::string> replay;
  client->LoadReplay("8", [&](std::string bytes) { replay = std::move(bytes); });
  ASSERT_TRUE(Pump([&] { return replay.has_value(); }));
  EXPECT_EQ(*replay, "replay of run 8");

  // The service away: this machine's board, and the client says it is offline.
  service.Stop();
  const auto local = Load(*client);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].value, 50);
  EXPECT_TRUE(local[0].isLocalPlayer);
  EXPECT_TRUE(client->Offline());
}

// A service that takes the connection and never answers holds up nothing: the call returns at
// once, the main thread's queue keeps running, and the game can close at any moment.
TEST_F(ScoresServiceClientTest, AServiceThatNeverAnswersHoldsUpNothing) {
  const testsupport::SilentListener listener;
  ASSERT_FALSE(listener.url().empty());
  const std::string& url = listener.url();

  auto client = Launch(url);
  bool signedIn = false, loaded = false;
  client->Authenticate([&](bool) { signedIn = true; });
  client->LoadScores("board", [&](std::vector<eng::LeaderboardScore>) { loaded = true; });
  for (int frame = 0; frame < 30; ++frame) {
    queue_->Deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(signedIn);
  EXPECT_FALSE(loaded);
  client.reset();  // gives up on the requests under way
  queue_->Deliver();
  EXPECT_FALSE(loaded) << "no answer after the client is gone";
}

// The service's answers are outside input: fields of another type than the API's (a broken or
// hostile service) are not believed, and never end the game.
TEST_F(ScoresServiceClientTest, AnswersWithFieldsOfAnotherTypeAreNotBelieved) {
  FakeScoresService service;
  service.Start();
  for (const char* answer : {R"({"player": 17, "token": 5})", R"({"player": [], "token": "t"})", R"([1, 2])"}) {
    {
      const std::lock_guard<std::mutex> lock(service.mutex);
      service.registerJson = answer;
    }
    auto client = Launch(service.url());
    EXPECT_FALSE(SignIn(*client)) << answer;
    EXPECT_TRUE(client->playerId().empty()) << answer;
  }
  {
    const std::lock_guard<std::mutex> lock(service.mutex);
    service.registerJson.clear();
    service.topJson = R"([{"rank": "1", "player": 3, "name": 5, "score": 90, "date": 7, "run": [1]}])";
    service.runJson = R"({"status": 3})";
  }
  auto client = Launch(service.url());
  ASSERT_TRUE(SignIn(*client));
  client->ReportScore(50, "board", nullptr);
  ASSERT_TRUE(Pump([&] { return AllDelivered(*client) && !client->Outbox().empty(); }));
  const auto scores = Load(*client);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].value, 90);
  EXPECT_EQ(scores[0].playerId, "") << "a name that is not text";
  EXPECT_EQ(scores[0].rank, 0) << "a rank that is not a number";
  EXPECT_EQ(scores[0].run, "");
  EXPECT_TRUE(scores[1].pending) << "a status that is not one of the API's decides nothing";
  EXPECT_EQ(client->Outbox().size(), 1u);
}

// A token goes only to the host that issued it: naming a service on another host signs in there
// anew, and the first service's token never reaches it; the same host on another port keeps it.
// A token kept before its service was is taken as the current service's.
TEST_F(ScoresServiceClientTest, AStoredSignInIsSentOnlyToTheServiceThatIssuedIt) {
  FakeScoresService first;
  first.Start();
  {
    auto client = Launch(first.url());
    ASSERT_TRUE(SignIn(*client));
  }
  EXPECT_EQ(prefs_->GetText(ScoresServiceClient::kTokenServiceKey), first.url());

  FakeScoresService other;
  other.token = std::string(64, 'b');
  other.player = "18";
  ASSERT_GT(other.Start(0, "127.0.0.2"), 0);
  {
    knownPlayer_.clear();
    auto client = Launch(other.url());
    EXPECT_TRUE(knownPlayer_.empty()) << "the first service's id does not bind rounds for another";
    ASSERT_TRUE(SignIn(*client));
    EXPECT_EQ(client->playerId(), "18");
    client->ReportScore(9, "board", nullptr);
    ASSERT_TRUE(Pump([&] { return Runs(other) == 1 && AllDelivered(*client); }));
  }
  {
    const std::lock_guard<std::mutex> lock(other.mutex);
    EXPECT_EQ(other.registrations, 1);
    for (const std::string& header : other.authorizations) EXPECT_EQ(header, "Bearer " + other.token);
  }
  EXPECT_EQ(prefs_->GetText(ScoresServiceClient::kTokenKey), other.token);
  EXPECT_EQ(prefs_->GetText(ScoresServiceClient::kTokenServiceKey), other.url());

  // The same host on another port: the same service moved, the sign-in stays.
  FakeScoresService moved;
  moved.token = other.token;
  ASSERT_GT(moved.Start(0, "127.0.0.2"), 0);
  {
    auto client = Launch(moved.url());
    ASSERT_TRUE(SignIn(*client));
    EXPECT_EQ(client->playerId(), "18");
  }
  EXPECT_EQ(moved.registrations, 0);

  // A store from before the issuer was kept: its token is the service's it is used with.
  prefs_->SetText(ScoresServiceClient::kTokenServiceKey, "");
  {
    auto client = Launch(first.url());
    ASSERT_TRUE(SignIn(*client));
    EXPECT_EQ(client->playerId(), "18");
  }
  EXPECT_EQ(first.registrations, 1) << "not registered again";
  EXPECT_EQ(prefs_->GetText(ScoresServiceClient::kTokenServiceKey), first.url());
}

TEST(ServiceAddress, PlainHttpOnlyToThisMachine) {
  const struct {
    const char* url;
    bool usable;
  } cases[] = {{"https://scores.example.org", true},
               {"https://scores.example.org:8443/x", true},
               {"http://127.0.0.1:8080", true},
               {"http://127.5.6.7", true},
               {"http://localhost:9000/", true},
               {"http://[::1]:9000", true},
               {"http://scores.example.org", false},
               {"http://127.0.0.1.example.org", false},
               {"http://localhost@scores.example.org", false},
               {"ftp://127.0.0.1", false},
               {"127.0.0.1:8080", false},
               {"", false}};
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(eng::IsUsableServiceUrl(c.url, false, why), c.usable) << c.url << ": " << why;
  }
  std::string why;
  EXPECT_TRUE(eng::IsUsableServiceUrl("http://scores.lan:8080", true, why)) << "told otherwise";
}

TEST(ServiceAddress, Base64IsTheStandardAlphabetWithPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(eng::Base64(bytes), text);
}

}  // namespace
