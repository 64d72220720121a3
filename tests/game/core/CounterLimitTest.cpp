// Stored counters at the largest int: they stay there instead of wrapping to negative values.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/Sys.h"
#include "tests/game/ui/LaunchKit.h"

namespace {

using game::Globals;
using game::Sys;
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// The table covers sums that land exactly on a limit, sums that would pass it at either end, and
// ordinary ones. The last case shows that a value at the limit can still come down again.
TEST(SysSaturatingAdd, HoldsAtTheLimitsInsteadOfWrapping) {
  struct Case {
    int value, amount, sum;
  };
  const Case cases[] = {{1, 2, 3},           {kMax - 4, 4, kMax}, {kMax - 1, 4, kMax},  {kMax, 1, kMax},
                        {kMax, kMax, kMax},  {kMin, -1, kMin},    {kMin + 1, -5, kMin}, {-3, 5, 2},
                        {kMax, -1, kMax - 1}};
  for (const Case& c : cases) EXPECT_EQ(Sys::SaturatingAdd(c.value, c.amount), c.sum) << c.value << " + " << c.amount;
}

TEST(CounterLimits, LaunchAndRateCountersStayAtTheLargestInt) {
  gametest::Launches launches;
  // The first launch sets up the store, the edit then plants the extreme values, and the second
  // launch counts on from them.
  launches.Next();
  launches.EditStore([](eng::PreferencesStore& s) {
    s.SetInt("SystemCounter", kMax);
    s.SetInt("RateCounter", kMax);
  });
  gametest::Round& round = launches.Next();
  const eng::PreferencesStore& prefs = *round.engine().prefs();
  EXPECT_EQ(Globals::launchCounter, kMax);
  EXPECT_EQ(prefs.GetInt("SystemCounter"), kMax);
  EXPECT_EQ(Globals::rateCounter, kMax);
  EXPECT_EQ(prefs.GetInt("RateCounter"), kMax);  // wrapped, it would read as "rated" for good
  EXPECT_TRUE(Globals::menu->scr_rateThisLabel->activeSelf());
}

TEST(CounterLimits, ATotalAtTheLimitIsSavedThereWithAMatchingDigest) {
  gametest::Launches launches;
  launches.Next();
  const std::string salt = game::GameSettings::current.Salt();
  launches.EditStore([&](eng::PreferencesStore& s) {
    s.SetInt("ScoreTotal", kMax - 1);
    // The digest must match the planted values, or the launch would reset the progress. Its text
    // is the salt, best 0, the total and ten theme flags with only the first one open.
    s.SetText("Hash", Sys::MD5(salt + "0" + std::to_string(kMax - 1) + "1000000000"));
  });
  gametest::Round& round = launches.Next();
  ASSERT_EQ(Globals::scoreTotal, kMax - 1);
  round.Start();
  // Two points on top of kMax - 1 would come to one more than an int can hold, so the total stops
  // at kMax.
  EXPECT_EQ(round.LandAt(0.0f), 2);
  EXPECT_EQ(Globals::scoreTotal, kMax);
  EXPECT_EQ(round.LandAt(0.3f), 1);
  EXPECT_EQ(Globals::scoreTotal, kMax);
  round.LandAt(1.5f);  // the miss saves
  const eng::PreferencesStore& prefs = *round.engine().prefs();
  EXPECT_EQ(prefs.GetInt("ScoreTotal"), kMax);
  // The round scored 2 + 1 = 3, which becomes the best and enters the digest next to the capped
  // total.
  EXPECT_EQ(prefs.GetText("Hash"), Sys::MD5(salt + "3" + std::to_string(kMax) + "1000000000"));
  launches.Next();
  // A further launch accepts the saved digest, since a mismatch would have set both scores back to
  // zero.
  EXPECT_EQ(Globals::scoreTotal, kMax);
  EXPECT_EQ(Globals::scoreBest, 3);
}

}  // namespace
