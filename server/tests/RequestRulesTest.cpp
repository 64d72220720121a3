// The rules a request body must pass before any statement runs: base64, names, JSON depth.
#include <gtest/gtest.h>

#include "core/Base64.h"
#include "core/JsonBody.h"
#include "core/PlayerName.h"

namespace scores {
namespace {

// Lengths 0 to 11 cover each remainder modulo 3 four times, the empty input included. The bytes
// start at 0xF0, so the top bit is set and a sign-extension mistake would show.
TEST(Base64, RoundTripsEveryTailLength) {
  std::string bytes;
  for (int n = 0; n < 12; ++n) {
    const auto back = Base64Decode(Base64Encode(bytes));
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(*back, bytes);
    bytes += static_cast<char>(0xF0 + n);
  }
  EXPECT_EQ(Base64Encode("hop"), "aG9w");
  EXPECT_EQ(Base64Encode("ho"), "aG8=");
  EXPECT_EQ(*Base64Decode("aG8"), "ho");  // unpadded is fine
}

TEST(Base64, RefusesWhatIsNotStrictBase64) {
  // A lone "a" carries six bits, too few for a byte. "aG9=" has the right shape but leaves a
  // nonzero bit after its last whole byte, where "aG8=" leaves zeros. "aGo=aGo=" goes on after its
  // padding.
  for (const char* bad : {"a", "aG8=x", "aG8==", "a===", "aG 8=", "aG8\n", "aG9w!A==", "aG9=", "====", "aGo=aGo="}) {
    EXPECT_FALSE(Base64Decode(bad)) << bad;
  }
}

TEST(PlayerName, TakesPrintableUtf8UpToTwentyFourCharacters) {
  const std::string ok[] = {"A", "Ann O'Neil", "x'); DROP TABLE runs;--", "名前", "émile", std::string(24, 'x'), [] {
                              std::string s;
                              // Each of these takes two bytes in UTF-8, so the name is 48 bytes
                              // long and passes only if characters are counted.
                              for (int i = 0; i < 24; ++i) s += "é";
                              return s;
                            }()};
  // CheckPlayerName returns the reason for refusal, and an empty string means the name is
  // accepted.
  for (const std::string& name : ok) EXPECT_EQ(CheckPlayerName(name), "") << name;
}

TEST(PlayerName, RefusesEmptyLongControlBidiAndBrokenUtf8) {
  struct Case {
    std::string name;
    const char* why;
  };
  // The explicit length 3 keeps the embedded zero byte, which would otherwise end the string. The
  // literal before "cba" is split because those letters are hex digits and would be read into the
  // escape.
  const Case cases[] = {
      {"", "name is empty"},
      {std::string(25, 'x'), "name is longer than 24 characters"},
      {"a\tb", "name holds a control character"},
      {std::string("a\0b", 3), "name holds a control character"},
      {"a\x7f", "name holds a control character"},
      {"a\xc2\x85", "name holds a control character"},  // NEL, a C1 control
      {"abc\xe2\x80\xae"
       "cba",
       "name holds a bidirectional override"},                   // U+202E
      {"\xe2\x81\xa6x", "name holds a bidirectional override"},  // U+2066
      {"\xc0\xaf", "name is not valid UTF-8"},                   // overlong "/"
      {"\xed\xa0\x80", "name is not valid UTF-8"},               // a surrogate
      {"\xff", "name is not valid UTF-8"},
      {"ab\xe2\x80", "name is not valid UTF-8"},  // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPlayerName(c.name), c.why) << c.name;
}

std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonBody, DepthLimitCountsBracketsOutsideStringsOnly) {
  EXPECT_EQ(JsonDepth(Nested(16), 16), 16);
  // The object itself is the only level. The second string holds an escaped quote, which must not
  // end it, or the brackets after it would count.
  EXPECT_EQ(JsonDepth(R"({"a":"[[[[[[[[[[[[[[[[[[[[","b":"\"[[[["})", 16), 1);
  std::string error;
  // The enclosing object adds a level: 15 arrays make 16 and pass, 16 make 17 and fail.
  EXPECT_TRUE(ParseJsonBody(R"({"a":)" + Nested(15) + "}", error)) << error;
  EXPECT_FALSE(ParseJsonBody(R"({"a":)" + Nested(16) + "}", error));
  EXPECT_EQ(error, "JSON is nested deeper than 16");
  // A million brackets is refused at once, without recursing.
  EXPECT_FALSE(ParseJsonBody(std::string(1000000, '['), error));
  EXPECT_EQ(error, "JSON is nested deeper than 16");
}

TEST(JsonBody, RefusesWhatIsNotOneObject) {
  for (const char* bad : {"", "{", "[1]", "\"x\"", "{\"a\":1}{", "{'a':1}", "{\"a\":01}", "{\"a\":\"\xff\"}"}) {
    // Declared inside the loop, so that a message left by an earlier case can't satisfy the check
    // below.
    std::string error;
    EXPECT_FALSE(ParseJsonBody(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace scores
