// Browsers calling the service from the game's web page: the origins an operator allows, and what a
// real hoplark-scores process answers to an allowed page, to any other page and to no page.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "TestService.h"
#include "core/Cors.h"

namespace scores {
namespace {

// Each row of the table gets its own policy, so origins() shows the effect of that one Allow call;
// the last part asks a single filled policy about near misses.
TEST(CorsPolicy, TakesOnlyAPlainOriginAndWritesItAsABrowserDoes) {
  struct Case {
    const char* given;
    const char* stored;  // nullptr: refused
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://Game.Example/", "https://game.example"},
      {"https://game.example:443", "https://game.example"},
      {"http://game.example:80", "http://game.example"},
      {"http://game.example:0080", "http://game.example"},
      {"https://game.example:8443", "https://game.example:8443"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"*", nullptr},
      {"null", nullptr},
      {"", nullptr},
      {"http://", nullptr},
      {"http://:80", nullptr},
      {"http://[]", nullptr},
      {"ftp://game.example", nullptr},
      {"game.example", nullptr},
      {"https://game.example/play", nullptr},
      {"https://game.example?x=1", nullptr},
      {"https://*.game.example", nullptr},
      {"https://user@game.example", nullptr},
      {"https://game.example:", nullptr},
      {"https://game.example:65536", nullptr},
      {"https://game.example:1x", nullptr},
      {"http://[::1", nullptr},
      {"http://[::1]x", nullptr},
  };
  for (const Case& c : cases) {
    CorsPolicy policy;
    std::string why;
    const bool taken = policy.Allow(c.given, why);
    EXPECT_EQ(taken, c.stored != nullptr) << c.given;
    // Leaving here also when a good origin was refused keeps the comparison below for rows with a
    // stored form: building a std::string from nullptr is undefined.
    if (!c.stored || !taken) {
      EXPECT_TRUE(policy.origins().empty()) << c.given;
      EXPECT_FALSE(why.empty()) << c.given;
      continue;
    }
    EXPECT_EQ(policy.origins(), std::vector<std::string>{c.stored}) << c.given;
    EXPECT_TRUE(policy.Allows(c.stored));
  }
  CorsPolicy policy;
  std::string why;
  ASSERT_TRUE(policy.Allow("https://game.example", why));
  // The match is on the whole origin: a longer host that starts with the allowed one, another
  // scheme and another port each make a different origin.
  for (const char* other : {"https://game.example.evil.example", "http://game.example", "https://game.example:8443",
                            "https://evil.example", "null", ""})
    EXPECT_FALSE(policy.Allows(other)) << other;
}

class CorsTest : public ::testing::Test {
 protected:
  static constexpr const char* kPage = "http://127.0.0.1:5173";

  // Sends the OPTIONS request a browser makes before a cross-origin POST with a token and a JSON
  // body. An empty origin leaves the header out altogether. The result is false when no answer
  // came, so callers assert it before reading the status.
  httplib::Result Preflight(httplib::Client& http, const std::string& origin, const std::string& path) {
    httplib::Headers headers = {{"Access-Control-Request-Method", "POST"},
                                {"Access-Control-Request-Headers", "authorization,content-type"}};
    if (!origin.empty()) headers.emplace("Origin", origin);
    return http.Options(path.c_str(), headers);
  }

  // gtest builds the fixture anew for each test, so each has its own TestDatabase; server objects
  // are locals of the test body and are destroyed before it.
  test::TestDatabase database;
};

TEST_F(CorsTest, AnAllowedPageMayCallTheApiAndReadEveryAnswer) {
  // The option is given once per origin; the end of this test checks that the second one counts as
  // well.
  test::ScoresProcess server("serve", database.conninfo(),
                             {"--allow-origin", kPage, "--allow-origin", "https://game.example", "--signup-rate", "0"});
  ASSERT_TRUE(server.WaitListening());
  httplib::Client http("127.0.0.1", server.port());

  for (const char* path : {"/v1/players", "/v1/runs"}) {
    const auto res = Preflight(http, kPage, path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 204) << path;
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kPage);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "GET, POST, PATCH");
    // The names are looked for one by one, so their order and any further headers in the list are
    // free to change.
    const std::string allowed = res->get_header_value("Access-Control-Allow-Headers");
    EXPECT_NE(allowed.find("Authorization"), std::string::npos) << allowed;
    EXPECT_NE(allowed.find("Content-Type"), std::string::npos) << allowed;
    // The page puts its token in the Authorization header itself, so the browser need not be
    // allowed to send cookies.
    EXPECT_FALSE(res->has_header("Access-Control-Allow-Credentials"));
  }

  // Answers to the page carry its origin, one header each, errors too; the Retry-After of a 429
  // is readable by it.
  const httplib::Headers fromPage = {{"Origin", kPage}};
  const auto signup = http.Post("/v1/players", fromPage, R"({"name": "web"})", "application/json");
  ASSERT_TRUE(signup);
  EXPECT_EQ(signup->status, 201);
  // A browser refuses an answer that carries this header twice, and reading its value alone would
  // not show the duplicate.
  EXPECT_EQ(signup->get_header_value_count("Access-Control-Allow-Origin"), 1u);
  EXPECT_EQ(signup->get_header_value("Access-Control-Allow-Origin"), kPage);
  // Tells caches that the answer depends on the asking origin; without it, one page's stored
  // answer could be handed to another.
  EXPECT_EQ(signup->get_header_value("Vary"), "Origin");
  // Scripts can read only a short standard set of headers from a cross-origin answer, and
  // Retry-After is not in it unless exposed.
  EXPECT_EQ(signup->get_header_value("Access-Control-Expose-Headers"), "Retry-After");
  for (const auto& [path, status] :
       {std::pair{"/v1/leaderboards/best/top", 200}, {"/v1/runs/99", 404}, {"/v1/no-such-thing", 404}}) {
    const auto res = http.Get(path, fromPage);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, status) << path;
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kPage) << path;
  }
  // No token is sent, hence the 401. Without the origin header on it, the page's script would see
  // a bare network failure instead of the status.
  const auto unauthorised = http.Post("/v1/runs", fromPage, "{}", "application/json");
  ASSERT_TRUE(unauthorised);
  EXPECT_EQ(unauthorised->status, 401);
  EXPECT_EQ(unauthorised->get_header_value("Access-Control-Allow-Origin"), kPage);

  // Any other page, or one that only looks like it, is told nothing it could read.
  for (const char* other : {"https://evil.example", "http://127.0.0.1:5174", "null",
                            "http://127.0.0.1:5173.evil.example", "https://game.example.evil.example"}) {
    // The refusal has a JSON body for whoever looks into it, but no allow header, and that alone
    // makes a browser hold back the real request.
    const auto preflight = Preflight(http, other, "/v1/runs");
    ASSERT_TRUE(preflight) << other;
    EXPECT_EQ(preflight->status, 403) << other;
    EXPECT_FALSE(preflight->has_header("Access-Control-Allow-Origin")) << other;
    EXPECT_TRUE(nlohmann::json::parse(preflight->body).contains("error")) << other;
    // A plain GET is sent without a preflight, so it is answered as usual; the missing header is
    // what keeps the browser from showing the body to the page.
    const auto read = http.Get("/v1/leaderboards/best/top", {{"Origin", other}});
    ASSERT_TRUE(read) << other;
    EXPECT_EQ(read->status, 200) << "a request without a browser is not refused";
    EXPECT_FALSE(read->has_header("Access-Control-Allow-Origin")) << other;
  }
  // The header can name just one origin, so the answer must echo the one that asked, not the first
  // in the list.
  const auto second = Preflight(http, "https://game.example", "/v1/runs");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->get_header_value("Access-Control-Allow-Origin"), "https://game.example");
}

TEST_F(CorsTest, WithoutAnAllowedOriginNoPageMayCallTheService) {
  test::ScoresProcess server("serve", database.conninfo());
  ASSERT_TRUE(server.WaitListening());
  httplib::Client http("127.0.0.1", server.port());
  const auto preflight = Preflight(http, kPage, "/v1/runs");
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 403);
  EXPECT_FALSE(preflight->has_header("Access-Control-Allow-Origin"));
  const auto read = http.Get("/v1/leaderboards/best/top", {{"Origin", kPage}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 200);
  EXPECT_FALSE(read->has_header("Access-Control-Allow-Origin"));
  // With no origin allowed the answer is the same for everyone, so caches need no warning.
  EXPECT_FALSE(read->has_header("Vary"));
}

TEST_F(CorsTest, AnOriginThatIsNotOneIsRefusedAtStart) {
  for (const char* bad : {"*", "https://game.example/play", "game.example"}) {
    // A bad origin shows as a process that never starts listening, rather than as a setting
    // silently dropped.
    test::ScoresProcess server("serve", database.conninfo(), {"--allow-origin", bad});
    EXPECT_FALSE(server.WaitListening()) << bad;
  }
}

}  // namespace
}  // namespace scores
