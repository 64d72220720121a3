// [Random] The seeded source: reproducible, and ranges that keep their promises about the ends.
#include "engine/scene/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

using eng::Random;

// Seeds whose first draw is the largest and the smallest 24-bit value (found by search once).
constexpr uint64_t kSeedFirstDrawTop = 4201671;
constexpr uint64_t kSeedFirstDrawBottom = 12242825;

TEST(Random, SameSeedSameSequenceOnEveryMachine) {
  // Pinned: PCG32 seeded with (seed ^ 0x853c49e6748fea9b, seed). A change here changes every replay.
  Random one(1);
  EXPECT_EQ(one.NextU32(), 0x8ff1fa57u);
  EXPECT_EQ(one.NextU32(), 0x7cf304cau);
  EXPECT_EQ(one.NextU32(), 0xadd1a1e7u);
  EXPECT_EQ(one.NextU32(), 0x35efa891u);
  Random mapped(1);
  EXPECT_EQ(mapped.Value(), static_cast<float>(0x8ff1fau) / 16777215.0f);
  Random ranged(1);
  EXPECT_EQ(ranged.Range(0, 100), 56);
  EXPECT_EQ(ranged.Range(0, 100), 48);
  EXPECT_EQ(ranged.Range(-5, 5), 1);

  Random a(20240611), b(20240611), c(20240612);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const uint32_t x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    differs |= x != c.NextU32();
  }
  EXPECT_TRUE(differs);
  a.Seed(7);
  b.Seed(7);
  EXPECT_EQ(a.Range(0.0f, 1.0f), b.Range(0.0f, 1.0f));
}

TEST(Random, IntegerRangeExcludesTheUpperBoundAndHitsEveryValue) {
  struct Case {
    int min, maxExclusive;
  };
  const Case cases[] = {{0, 2}, {-3, 4}, {10, 11}, {-7, -2}, {0, 52}};
  Random random(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.maxExclusive << ")");
    std::vector<int> hits(static_cast<size_t>(c.maxExclusive - c.min), 0);
    for (int i = 0; i < 4000; ++i) {
      const int v = random.Range(c.min, c.maxExclusive);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.maxExclusive);
      ++hits[static_cast<size_t>(v - c.min)];
    }
    for (size_t i = 0; i < hits.size(); ++i) EXPECT_GT(hits[i], 0) << "value " << c.min + static_cast<int>(i);
  }
  // Empty or reversed ranges give the lower end; the widest one stays in range.
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(5, 2), 5);
  for (int i = 0; i < 100; ++i) EXPECT_LT(random.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, ValueAndFloatRangeIncludeBothEnds) {
  Random top(kSeedFirstDrawTop);
  EXPECT_EQ(top.Value(), 1.0f);
  Random bottom(kSeedFirstDrawBottom);
  EXPECT_EQ(bottom.Value(), 0.0f);

  // Ends where min + (max - min) * 1 rounds past max.
  struct Case {
    float min, max;
  };
  const Case cases[] = {{0.1f, 0.7f}, {-1.3f, 0.2f}, {2.5f, 7.7f}, {-0.35f, -0.05f}, {0.2f, -1.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
    Random hi(kSeedFirstDrawTop), lo(kSeedFirstDrawBottom);
    EXPECT_EQ(hi.Range(c.min, c.max), c.max);
    EXPECT_EQ(lo.Range(c.min, c.max), c.min);
    Random any(11);
    const float low = c.min < c.max ? c.min : c.max;
    const float high = c.min < c.max ? c.max : c.min;
    for (int i = 0; i < 2000; ++i) {
      const float v = any.Range(c.min, c.max);
      ASSERT_GE(v, low);
      ASSERT_LE(v, high);
    }
  }
  Random random(5);
  EXPECT_EQ(random.Range(3.0f, 3.0f), 3.0f);
  double sum = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
  }
  EXPECT_NEAR(sum / 20000.0, 0.5, 0.01);
}

}  // namespace
