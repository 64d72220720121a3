// Tokens, rate buckets and the metrics text.
#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/Metrics.h"
#include "core/RateLimiter.h"
#include "core/Tokens.h"

namespace scores {
namespace {

TEST(Tokens, AreSixtyFourHexDigitsOfFreshRandomness) {
  const std::string a = NewToken(), b = NewToken();
  // 64 hex digits stand for 32 bytes, or 256 bits.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(Tokens, HashIsSha256AndComparisonIsExact) {
  // TokenHash returns the raw digest and Hex makes it readable. This is the well-known test vector
  // for "abc", so a salt or prefix added to the hash would fail here.
  EXPECT_EQ(Hex(TokenHash("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(ConstantTimeEqual("same", "same"));
  EXPECT_FALSE(ConstantTimeEqual("same", "sane"));
  EXPECT_FALSE(ConstantTimeEqual("same", "same!"));
  EXPECT_FALSE(ConstantTimeEqual("", "x"));
}

TEST(RateLimiter, AllowsABurstThenSaysHowLongToWait) {
  RateLimiter limit(2, 3);  // 2 per second, 3 at once
  // Time is passed in by the caller, so the test moves it by hand and never sleeps.
  const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limit.Take("p", t0), 0) << i;
  // At 2 per second the next token is half a second away, and the wait is rounded up to a whole
  // second.
  EXPECT_EQ(limit.Take("p", t0), 1);
  EXPECT_EQ(limit.Take("q", t0), 0);  // another key has its own bucket
  // Half a second brings back exactly one token, which this call spends, so the next one at the
  // same instant must wait.
  EXPECT_EQ(limit.Take("p", t0 + std::chrono::milliseconds(500)), 0);
  EXPECT_EQ(limit.Take("p", t0 + std::chrono::milliseconds(500)), 1);
  // Refills to the burst and no further.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limit.Take("p", t0 + std::chrono::seconds(60)), 0);
  // A minute would earn 120 tokens, but the bucket holds 3, so the fourth call is refused.
  EXPECT_GT(limit.Take("p", t0 + std::chrono::seconds(60)), 0);
}

TEST(RateLimiter, SlowRatesWaitWholeSecondsAndZeroTurnsItOff) {
  RateLimiter slow(0.1, 1);
  const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  EXPECT_EQ(slow.Take("k", t0), 0);
  // One token at 0.1 per second takes 10 seconds.
  EXPECT_EQ(slow.Take("k", t0), 10);
  RateLimiter off(0, 1);
  // At rate 0 the burst of 1 is ignored too, otherwise the second call would be refused.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(off.Take("k", t0), 0);
}

TEST(Metrics, RendersCountersAndCumulativeHistograms) {
  Metrics m;
  m.Record("GET", "/v1/runs/{run}", 200, 0.003);
  m.Record("GET", "/v1/runs/{run}", 200, 0.3);
  m.Record("GET", "/v1/runs/{run}", 404, 7.0);
  const std::string text = m.Render("hoplark_verify_queue_depth 4\n");
  EXPECT_NE(text.find("hoplark_http_requests_total{method=\"GET\",route=\"/v1/runs/{run}\",status=\"200\"} 2\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("status=\"404\"} 1\n"), std::string::npos);
  // The duration series has no status label, so the slow 404 is counted with the two 200s.
  const std::string series = "hoplark_http_request_duration_seconds_bucket{method=\"GET\",route=\"/v1/runs/{run}\",";
  EXPECT_NE(text.find(series + "le=\"0.002\"} 0\n"), std::string::npos);
  EXPECT_NE(text.find(series + "le=\"0.005\"} 1\n"), std::string::npos);
  EXPECT_NE(text.find(series + "le=\"0.5\"} 2\n"), std::string::npos);
  // Buckets are cumulative: 0.003 counts from 0.005 up and 0.3 from 0.5 up, while 7.0 is past 5
  // and appears only under +Inf.
  EXPECT_NE(text.find(series + "le=\"5\"} 2\n"), std::string::npos);
  EXPECT_NE(text.find(series + "le=\"+Inf\"} 3\n"), std::string::npos);
  EXPECT_NE(text.find("_count{method=\"GET\",route=\"/v1/runs/{run}\"} 3\n"), std::string::npos);
  // The text handed to Render has to turn up unchanged in the output.
  EXPECT_NE(text.find("hoplark_verify_queue_depth 4\n"), std::string::npos);
}

TEST(Log, ControlBytesFromOutsideCannotStartOrHideALine) {
  // Each control byte becomes one question mark, so the carriage return and escape give two. The
  // "[2K" stays, as it is plain text without the escape before it.
  EXPECT_EQ(CleanLogText("verify run 7: rejected (made by x\n2026 verified\r\x1b[2K)"),
            "verify run 7: rejected (made by x?2026 verified??[2K)");
  // Bytes of multi-byte UTF-8 characters are not control bytes and must pass through unchanged.
  EXPECT_EQ(CleanLogText("名前 ok"), "名前 ok");
}

}  // namespace
}  // namespace scores
