// The JSON API of a real hoplark-scores process over real HTTP, on a database of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "FakeReplay.h"
#include "TestService.h"
#include "core/VerifyWorker.h"

namespace scores {
namespace {

using nlohmann::json;
using test::Bearer;
using test::FakeReplay;
using test::SubmitBody;

// Gives each test a new database, a server process on it and an HTTP client. The members must stay
// in this order: the server needs the database's connection string, the client needs the server's
// port, and destruction runs the other way round.
class ApiTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running against a server that never came up.
  void SetUp() override { ASSERT_TRUE(server.WaitListening()); }

  // Decides every queued run with the stand-in check, as a verifier process would.
  void VerifyAll() {
    // Works in the test process over a connection of its own, past the HTTP server. The server
    // therefore learns of the decisions only through the database.
    DbConnection db(database.conninfo());
    VerifyQueue q(db, "test");
    WorkerSettings s;
    // VerifyOne returns false once no job is ready, which ends the loop.
    while (VerifyOne(q, s, test::CheckFakeReplay)) {
    }
  }
  // Sends a run to the board "best" and returns the parsed answer. It uses EXPECT because ASSERT
  // cannot be used in a function that returns a value; without a response it gives back a null
  // JSON value.
  json Submit(const test::Player& p, long long claim, const std::string& replay, int status = 202) {
    const auto res = http.Post("/v1/runs", Bearer(p.token), SubmitBody("best", claim, replay), "application/json");
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, status) << res->body;
    return json::parse(res->body);
  }
  // Checks the status and the content type before parsing, so the tests that expect 400 or 404
  // also prove that errors come as JSON.
  json Get(const std::string& path, int status = 200) {
    const auto res = http.Get(path);
    EXPECT_TRUE(res) << path;
    if (!res) return {};
    EXPECT_EQ(res->status, status) << path << " " << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << path;
    return json::parse(res->body);
  }

  test::TestDatabase database;
  // Generous limits: the limits themselves are tested on a server of their own below.
  test::ScoresProcess server{
      "serve", database.conninfo(), {"--address-rate", "0", "--signup-rate", "0", "--submit-rate", "0"}};
  // Member initializers run before SetUp, so the wait for the port has to happen here as well.
  httplib::Client http{"127.0.0.1", [this] {
                         server.WaitListening();
                         return server.port();
                       }()};
};

// Follows one run through its life: pending and unranked, then verified and ranked, and finally
// the download of a stored replay.
TEST_F(ApiTest, ARunGoesFromPendingToVerifiedOnTheBoardAndItsReplayComesBackByteForByte) {
  const test::Player ann = test::Register(http, "Ann");
  // 32 random bytes written as hex make 64 characters.
  EXPECT_EQ(ann.token.size(), 64u);
  const json sent = Submit(ann, 42, FakeReplay(ann.id, 42));
  EXPECT_EQ(sent["status"], "pending");
  const std::string run = sent["run"];
  json info = Get("/v1/runs/" + run);
  EXPECT_EQ(info["status"], "pending");
  EXPECT_EQ(info["player"], ann.id);
  EXPECT_EQ(info["claimed"], 42);
  EXPECT_TRUE(Get("/v1/leaderboards/best/top").empty());  // nothing ranked before it is proved

  VerifyAll();
  info = Get("/v1/runs/" + run);
  EXPECT_EQ(info["status"], "verified");
  EXPECT_EQ(info["score"], 42);
  // A verified run carries an empty reason, which is what Finish writes for it.
  EXPECT_EQ(info["reason"], "");
  const json top = Get("/v1/leaderboards/best/top?limit=10");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["rank"], 1);
  EXPECT_EQ(top[0]["player"], ann.id);
  EXPECT_EQ(top[0]["name"], "Ann");
  EXPECT_EQ(top[0]["score"], 42);
  EXPECT_EQ(top[0]["run"], run);
  EXPECT_EQ(top[0]["date"].get<std::string>().size(), 20u);  // 2026-01-02T03:04:05Z
  const json around = Get("/v1/leaderboards/best/around/" + ann.id);
  ASSERT_EQ(around.size(), 1u);
  EXPECT_EQ(around[0]["rank"], 1);

  // Any bytes survive the trip: base64 in, the file itself out.
  std::string bytes = FakeReplay(ann.id, 43);
  // The explicit length of 5 is needed because the bytes begin with NUL; built from the bare
  // literal, the string would be empty.
  bytes += std::string("\0\xff\x80\r\n", 5);
  const std::string binRun = Submit(ann, 43, bytes)["run"];
  // No verification happens after this submission, so the replay is fetched while its run is still
  // pending.
  const auto res = http.Get("/v1/runs/" + binRun + "/replay");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, bytes);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/octet-stream");
}

// Covers a resent run, a claim the replay does not reach and a replay taken from another player.
// Only the honest run may end up on the board.
TEST_F(ApiTest, ForgedStolenAndResentRunsAreTold) {
  const test::Player ann = test::Register(http, "Ann"), eve = test::Register(http, "Eve");
  const std::string honest = Submit(ann, 12, FakeReplay(ann.id, 12))["run"];
  EXPECT_EQ(Submit(ann, 12, FakeReplay(ann.id, 12))["run"], honest);  // resent: one run
  // The same replay with another claim is a new submission, not a resend, so it gets a run of its
  // own and is judged separately: 12 reached against 99 claimed.
  const std::string forged = Submit(ann, 99, FakeReplay(ann.id, 12))["run"];
  // Eve uses her own valid token, so the submission itself is accepted; the check finds the theft
  // because the replay is bound to Ann's id.
  const std::string stolen = Submit(eve, 12, FakeReplay(ann.id, 12))["run"];
  VerifyAll();
  EXPECT_EQ(Get("/v1/runs/" + forged)["status"], "rejected");
  EXPECT_EQ(Get("/v1/runs/" + forged)["reason"], "replay reaches 12, not the claimed 99");
  EXPECT_EQ(Get("/v1/runs/" + stolen)["reason"], "replay was played by another player");
  const json top = Get("/v1/leaderboards/best/top");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["run"], honest);
  // A rejected run does not rank Eve, so there is no row of hers to centre on.
  Get("/v1/leaderboards/best/around/" + eve.id, 404);
}

TEST_F(ApiTest, OnlyTheTokensOwnerSubmitsAndABadTokenGets401) {
  const test::Player ann = test::Register(http, "Ann"), bob = test::Register(http, "Bob");
  // The body is a good submission, so a 401 below can only come from the header.
  const std::string body = SubmitBody("best", 5, FakeReplay(bob.id, 5));
  // In order: no header, the scheme alone, an empty token, another scheme with a real token, a
  // real token with one character added, a token of the right length that nobody holds, and the
  // scheme in lowercase, which is refused too.
  const httplib::Headers cases[] = {{},
                                    {{"Authorization", "Bearer"}},
                                    {{"Authorization", "Bearer "}},
                                    {{"Authorization", "Basic " + bob.token}},
                                    {{"Authorization", "Bearer " + bob.token + "0"}},
                                    {{"Authorization", "Bearer " + std::string(64, '0')}},
                                    {{"Authorization", "bearer " + bob.token}}};
  for (const httplib::Headers& h : cases) {
    const auto res = http.Post("/v1/runs", h, body, "application/json");
    ASSERT_TRUE(res);
    // The first case has no header at all, so begin() must not be dereferenced for the message.
    EXPECT_EQ(res->status, 401) << (h.empty() ? "" : h.begin()->second);
    EXPECT_EQ(res->get_header_value("WWW-Authenticate"), "Bearer");
    EXPECT_TRUE(json::parse(res->body).contains("error"));
  }
  // A "player" in the body is no way to submit as someone else: the token decides.
  json asBob = json::parse(body);
  // The replay is Bob's and the token Ann's. Submitting does not judge the replay, so the answer
  // is 202 and the run is recorded under Ann.
  asBob["player"] = bob.id;
  const auto res = http.Post("/v1/runs", Bearer(ann.token), asBob.dump(), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 202);
  EXPECT_EQ(Get("/v1/runs/" + json::parse(res->body)["run"].get<std::string>())["player"], ann.id);
}

TEST_F(ApiTest, BadBodiesAreRefusedWithTheirStatus) {
  const test::Player ann = test::Register(http, "Ann");
  // Carries its own JSON quotes and is well-formed base64, so the cases that use it fail for the
  // defect they name and not for the replay.
  const std::string replay = "\"" + std::string("cGxheWVy") + "\"";
  struct Case {
    const char* what;
    std::string path, body;
    int status;
  };
  // Seventeen arrays, eighteen levels with the object around them, in well-formed JSON.
  const std::string deep = std::string(17, '[') + std::string(17, ']');
  const Case cases[] = {
      {"over the limit", "/v1/runs",
       "{\"leaderboard\":\"best\",\"score\":1,\"replay\":\"" + std::string(300000, 'A') + "\"}", 413},
      {"malformed", "/v1/runs", "{\"leaderboard\":", 400},
      {"not an object", "/v1/runs", "[1,2]", 400},
      {"deeply nested", "/v1/runs", "{\"x\":" + deep + "}", 400},
      {"score a float", "/v1/runs", "{\"leaderboard\":\"best\",\"score\":2.5,\"replay\":" + replay + "}", 400},
      {"score exponent", "/v1/runs", "{\"leaderboard\":\"best\",\"score\":1e3,\"replay\":" + replay + "}", 400},
      {"score negative", "/v1/runs", "{\"leaderboard\":\"best\",\"score\":-1,\"replay\":" + replay + "}", 400},
      {"score 2^63", "/v1/runs", "{\"leaderboard\":\"best\",\"score\":9223372036854775808,\"replay\":" + replay + "}",
       400},
      {"score huge", "/v1/runs",
       "{\"leaderboard\":\"best\",\"score\":1" + std::string(400, '0') + ",\"replay\":" + replay + "}", 400},
      {"score text", "/v1/runs", "{\"leaderboard\":\"best\",\"score\":\"5\",\"replay\":" + replay + "}", 400},
      {"no score", "/v1/runs", "{\"leaderboard\":\"best\",\"replay\":" + replay + "}", 400},
      {"board with SQL", "/v1/runs",
       "{\"leaderboard\":\"x'; DROP TABLE runs;--\",\"score\":1,\"replay\":" + replay + "}", 400},
      {"board too long", "/v1/runs",
       "{\"leaderboard\":\"" + std::string(65, 'b') + "\",\"score\":1,\"replay\":" + replay + "}", 400},
      {"replay not base64", "/v1/runs", "{\"leaderboard\":\"best\",\"score\":1,\"replay\":\"%%%\"}", 400},
      {"replay empty", "/v1/runs", "{\"leaderboard\":\"best\",\"score\":1,\"replay\":\"\"}", 400},
      {"name missing", "/v1/players", "{}", 400},
      {"name a number", "/v1/players", "{\"name\":5}", 400},
      {"name with a control", "/v1/players", "{\"name\":\"a\\u0007b\"}", 400},
      {"name with NUL", "/v1/players", "{\"name\":\"a\\u0000b\"}", 400},
      {"name with override", "/v1/players", "{\"name\":\"a\\u202eb\"}", 400},
      {"name too long", "/v1/players", "{\"name\":\"" + std::string(25, 'n') + "\"}", 400},
  };
  for (const Case& c : cases) {
    // Ann's token is valid, so a missing authorization cannot hide the refusal under test.
    const auto res = http.Post(c.path, Bearer(ann.token), c.body, "application/json");
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << c.what;
    EXPECT_TRUE(json::parse(res->body)["error"].is_string()) << c.what;
  }
  // No verifier runs in this test, so a run accepted by mistake would still be waiting in the
  // queue and show in this gauge.
  EXPECT_NE(http.Get("/metrics")->body.find("hoplark_verify_queue_depth 0\n"), std::string::npos)
      << "none of the above became a run";
}

TEST_F(ApiTest, AwkwardNamesAreStoredAndShownLiterally) {
  // The names try SQL quoting, JSON escaping, UTF-8 beyond ASCII and format strings.
  for (const std::string name : {"x'); DROP TABLE runs;--", "\"quoted\" \\ back", "名前 émile", "%s%n{}"}) {
    const test::Player p = test::Register(http, name);
    Submit(p, 7, FakeReplay(p.id, 7));
    VerifyAll();
    // A span of 0 asks for the player's own row alone. From the second round on, the others tie at
    // 7 and would otherwise appear as neighbours.
    const json me = Get("/v1/leaderboards/best/around/" + p.id + "?span=0");
    ASSERT_EQ(me.size(), 1u) << name;
    EXPECT_EQ(me[0]["name"], name);
  }
  // Four names, four players, one row each: the tables have survived the SQL in the first name.
  EXPECT_EQ(Get("/v1/leaderboards/best/top?limit=100").size(), 4u);
}

// PATCH /v1/players/me renames the token's player, and only that one; the name follows the
// sign-up's rules and is stored literally.
TEST_F(ApiTest, APlayerRenamesOnlyThemselvesWithTheirToken) {
  const test::Player ann = test::Register(http, "Ann"), bob = test::Register(http, "Bob");
  // The scores 7 and 5 fix the order, so names() lists Ann first and Bob second throughout.
  Submit(ann, 7, FakeReplay(ann.id, 7));
  Submit(bob, 5, FakeReplay(bob.id, 5));
  VerifyAll();
  auto rename = [&](const httplib::Headers& h, const std::string& body) {
    const auto res = http.Patch("/v1/players/me", h, body, "application/json");
    EXPECT_TRUE(res);
    // Parsing with exceptions off gives a discarded value for a body that is not JSON, so the test
    // fails on its checks instead of on a throw. Status 0 stands for no response.
    return res ? std::make_pair(res->status, json::parse(res->body, nullptr, false)) : std::make_pair(0, json());
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (const json& row : Get("/v1/leaderboards/best/top")) out.push_back(row["name"]);
    return out;
  };
  const std::string literal = "x'); DROP TABLE runs;--";
  for (const std::string& name : {std::string("Anna"), literal, std::string("名前 émile")}) {
    const auto [status, body] = rename(Bearer(ann.token), json{{"name", name}}.dump());
    EXPECT_EQ(status, 200) << body.dump();
    EXPECT_EQ(body, (json{{"player", ann.id}, {"name", name}}));
    // The board has to show the new name with no new run sent, and Bob's row must stay as it was.
    EXPECT_EQ(names(), (std::vector<std::string>{name, "Bob"}));
  }
  // E2 80 AE is U+202E in UTF-8. The literal is split after it because a hex escape takes in all
  // the hex digits that follow, and the 'b' would become part of it.
  const std::string bad[] = {R"({"name": ""})",
                             json{{"name",
                                   "a\xE2\x80\xAE"
                                   "b"}}
                                 .dump(),
                             json{{"name", "a\tb"}}.dump(),
                             json{{"name", std::string(25, 'z')}}.dump(),
                             R"({"name": 5})",
                             R"({})",
                             "not json"};
  for (const std::string& body : bad) {
    const auto [status, answer] = rename(Bearer(ann.token), body);
    EXPECT_EQ(status, 400) << body;
    EXPECT_TRUE(answer.contains("error")) << body;
  }
  // No token, one that nobody holds, and Bob's with a character added. The body is valid, so only
  // the token can cause the refusal.
  for (const httplib::Headers& h : {httplib::Headers{}, Bearer(std::string(64, '0')), Bearer(bob.token + "0")}) {
    const auto res = http.Patch("/v1/players/me", h, R"({"name": "Mallory"})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    EXPECT_EQ(res->get_header_value("WWW-Authenticate"), "Bearer");
  }
  // The last accepted name still stands, so neither the bad bodies nor the bad tokens changed
  // anything.
  EXPECT_EQ(names(), (std::vector<std::string>{"名前 émile", "Bob"}));
}

TEST_F(ApiTest, UnknownThingsAre404AndBadQueries400) {
  // An id that cannot exist is answered like one that does not: letters, a negative number and
  // twenty nines, which overflow an int64_t, all give 404 and not 400. %20 puts a space in the
  // board's name.
  for (const char* path :
       {"/v1/runs/999999", "/v1/runs/abc", "/v1/runs/99999999999999999999", "/v1/runs/-1", "/v1/runs/999999/replay",
        "/v1/leaderboards/best/around/999999", "/v1/nothing", "/v1/leaderboards/bad%20board/top"}) {
    Get(path, 404);
  }
  // The limits 0 and 101 lie just outside the range; 100 is accepted below.
  for (const char* path : {"/v1/leaderboards/best/top?limit=0", "/v1/leaderboards/best/top?limit=101",
                           "/v1/leaderboards/best/top?limit=x", "/v1/leaderboards/best/around/1?span=51"}) {
    Get(path, 400);
  }
  // Nothing has been submitted, so a board without runs answers with an empty list and not with
  // 404.
  EXPECT_TRUE(Get("/v1/leaderboards/best/top?limit=100").is_array());
}

// The server process is new for each test, so its request counters can be compared with exact
// numbers.
TEST_F(ApiTest, HealthAndMetricsTellRequestsAndTheQueue) {
  EXPECT_EQ(Get("/healthz")["status"], "ok");
  const test::Player ann = test::Register(http, "Ann");
  Submit(ann, 1, FakeReplay(ann.id, 1));
  // The replay reaches 3 but the claim is 2. It is counted as rejected below: a claim must match
  // the replay, not merely be covered by it.
  Submit(ann, 2, FakeReplay(ann.id, 3));
  Get("/v1/runs/999999", 404);
  auto text = [&] { return http.Get("/metrics")->body; };
  std::string m = text();
  // The newline closes the number, so a depth of 2 cannot be confused with 20.
  EXPECT_NE(m.find("hoplark_verify_queue_depth 2\n"), std::string::npos) << m;
  EXPECT_NE(m.find("hoplark_http_requests_total{method=\"POST\",route=\"/v1/runs\",status=\"202\"} 2\n"),
            std::string::npos);
  // The label holds the route's pattern and not the path asked for, so requests for different runs
  // share one counter.
  EXPECT_NE(m.find("route=\"/v1/runs/{run}\",status=\"404\"} 1\n"), std::string::npos);
  EXPECT_NE(m.find("hoplark_http_request_duration_seconds_count{method=\"POST\",route=\"/v1/players\"} 1\n"),
            std::string::npos);
  VerifyAll();
  m = text();
  EXPECT_NE(m.find("hoplark_verify_queue_depth 0\n"), std::string::npos);
  // The decisions were made in the test process, so the server must have read these counts from
  // the database.
  EXPECT_NE(m.find("hoplark_runs_decided{status=\"verified\"} 1\n"), std::string::npos);
  EXPECT_NE(m.find("hoplark_runs_decided{status=\"rejected\"} 1\n"), std::string::npos);
}

TEST_F(ApiTest, RateLimitsAnswer429WithRetryAfterOnEveryFrontEnd) {
  // A second front end on the same database, with tight limits: it sees the first one's players.
  test::ScoresProcess strict("serve", database.conninfo(),
                             {"--submit-rate", "0.01", "--submit-burst", "2", "--address-rate", "0.01",
                              "--address-burst", "6", "--signup-rate", "0"});
  ASSERT_TRUE(strict.WaitListening());
  httplib::Client other("127.0.0.1", strict.port());
  // Ann signs up at the first server, so her registration takes nothing from the strict server's
  // address limit.
  const test::Player ann = test::Register(http, "Ann");
  std::vector<int> statuses;
  std::string retryAfter;
  // Claim and replay change with i, so none of the four is a resend of an earlier one.
  for (int i = 0; i < 4; ++i) {
    const auto res =
        other.Post("/v1/runs", Bearer(ann.token), SubmitBody("best", i, FakeReplay(ann.id, i)), "application/json");
    ASSERT_TRUE(res);
    statuses.push_back(res->status);
    if (res->status == 429) retryAfter = res->get_header_value("Retry-After");
  }
  // The burst of 2 lets two runs through. At 0.01 per second the next is due after 1 / 0.01 = 100
  // seconds, which is the Retry-After value.
  EXPECT_EQ(statuses, (std::vector<int>{202, 202, 429, 429}));  // per player
  EXPECT_EQ(retryAfter, "100");
  statuses.clear();
  for (int i = 0; i < 3; ++i) statuses.push_back(other.Get("/v1/leaderboards/best/top")->status);
  // The four submissions count towards the address even though two were refused. Two reads bring
  // the total to the burst of 6, and the third is turned away.
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 429}));  // per address: 6 requests in all
  EXPECT_EQ(other.Get("/v1/runs/1")->get_header_value("Retry-After"), "100");
  // The first front end has buckets of its own and knows the runs the second one took.
  EXPECT_EQ(Get("/v1/leaderboards/best/top").size(), 0u);
  // The product with 0 makes the path /v1/runs/1 whatever Ann's id is: the first run in this new
  // database, taken by the strict server.
  EXPECT_EQ(Get("/v1/runs/" + std::to_string(std::stoll(ann.id) * 0 + 1))["player"], ann.id);
}

}  // namespace
}  // namespace scores

namespace scores {
namespace {

// Makes a throwaway certificate, checks that a verifying TLS client gets through, and then that
// plain HTTP on the same port does not.
TEST(Https, GivenACertificateAndKeyTheServerSpeaksOnlyTls) {
  test::TestDatabase database;
  const std::string dir = test::ClusterState();
  // The process id keeps test processes that run at the same time from overwriting each other's
  // files.
  const std::string cert = dir + "/cert-" + std::to_string(getpid()) + ".pem";
  const std::string key = dir + "/key-" + std::to_string(getpid()) + ".pem";
  // -nodes leaves the key without a passphrase, which the server would have no way to ask for. The
  // subject matches the address the client connects to.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
                           "' -out '" + cert + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  {
    // The inner block destroys the server and both clients before the files are deleted.
    test::ScoresProcess server("serve", database.conninfo(), {"--cert", cert, "--key", key});
    ASSERT_TRUE(server.WaitListening());
    httplib::SSLClient tls("127.0.0.1", server.port());
    // The certificate is self-signed, so it serves as its own authority and verification can stay
    // on.
    tls.set_ca_cert_path(cert.c_str());
    tls.enable_server_certificate_verification(true);
    const auto res = tls.Get("/healthz");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    httplib::Client plain("127.0.0.1", server.port());
    // The server may wait for a TLS handshake that never comes, so the client gives up after 2
    // seconds without data.
    plain.set_read_timeout(2);
    const auto refused = plain.Get("/healthz");
    // A dropped connection and an error answer both count as refused; only a 200 would be wrong.
    EXPECT_TRUE(!refused || refused->status != 200);
  }
  std::remove(cert.c_str());
  std::remove(key.c_str());
}

}  // namespace
}  // namespace scores

namespace scores {
namespace {

TEST(ReadReplica, ListsComeFromTheReadDatabaseAndEverythingElseFromTheMainOne) {
  // Two databases stand in for a primary and its replica; the replica's board differs, so the
  // answers show which one each request read.
  test::TestDatabase primary, replica;
  {
    // Serve migrates only the main database, so the tables here must exist before it starts.
    DbConnection db(replica.conninfo());
    db.Exec("INSERT INTO players (name, token_hash) VALUES ('On the replica', 'x')");
    // Relies on the player inserted above having received id 1, the first in a new database.
    db.Exec(
        "INSERT INTO runs (player_id, leaderboard, claimed_score, replay, replay_sha256, status, score)"
        " VALUES (1, 'best', 9, 'r', sha256('r'), 'verified', 9)");
    // Ranks the run by hand, since no verifier works on this database. The selected columns must
    // follow the table's column order.
    db.Exec("INSERT INTO best_runs SELECT leaderboard, player_id, id, score, submitted_at FROM runs");
  }
  test::ScoresProcess server("serve", primary.conninfo(), {"--read-db", replica.conninfo()});
  ASSERT_TRUE(server.WaitListening());
  httplib::Client http("127.0.0.1", server.port());
  const test::Player ann = test::Register(http, "Ann");
  const auto sent = http.Post("/v1/runs", test::Bearer(ann.token),
                              test::SubmitBody("best", 1, test::FakeReplay(ann.id, 1)), "application/json");
  ASSERT_TRUE(sent && sent->status == 202);
  const std::string run = nlohmann::json::parse(sent->body)["run"];
  EXPECT_EQ(nlohmann::json::parse(http.Get("/v1/runs/" + run)->body)["player"], ann.id);
  const auto top = nlohmann::json::parse(http.Get("/v1/leaderboards/best/top")->body);
  ASSERT_EQ(top.size(), 1u);
  // Ann's run is still pending, so the main database's board is empty and this row can only come
  // from the replica.
  EXPECT_EQ(top[0]["name"], "On the replica");
  // Nobody is ranked in the main database, so reading it there would give 404.
  EXPECT_EQ(http.Get("/v1/leaderboards/best/around/1")->status, 200);
}

}  // namespace
}  // namespace scores
