/*
 * Checks, through one table of inputs and expected results, that OpenableOffPhone turns a store
 * details link into its web address and hands other text back unchanged.
 */
#include "engine/platform/StoreLink.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreLink, AStoreAppLinkBecomesTheStoresWebPageAndOthersStay) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The query is carried over whole, so hl=ru survives, and the upper-case scheme pins a
  // case-sensitive match.
  const Case cases[] = {
      {"market://details?id=com.hoplark.game", "https://play.google.com/store/apps/details?id=com.hoplark.game"},
      {"market://details?id=a.b&hl=ru", "https://play.google.com/store/apps/details?id=a.b&hl=ru"},
      {"https://example.org/page", "https://example.org/page"},
      {"market://search?q=x", "market://search?q=x"},  // no web page is known for it
      {"MARKET://details?id=x", "MARKET://details?id=x"},
      {"market://details", "market://details"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::OpenableOffPhone(c.in), c.out) << c.in;
}

}  // namespace
