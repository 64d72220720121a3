/*
 * Compares the hex digest of Md5Hex with known values, for plain ASCII, for multi-byte UTF-8 and
 * for input containing a zero byte.
 */
#include "engine/platform/Md5.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// The digest is written as 32 lower-case hex digits, and the comparison is exact, so upper case
// would fail.
struct Md5Case {
  std::string_view input;
  std::string_view digest;
};

// The test suite of RFC 1321, appendix A.5.
constexpr Md5Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5Hex, MatchesTheRfc1321Suite) {
  for (const Md5Case& test : kRfc1321Suite) EXPECT_EQ(eng::Md5Hex(test.input), test.digest) << '"' << test.input << '"';
}

TEST(Md5Hex, HashesUtf8TextAsItsBytes) {
  // Nine Cyrillic letters of two bytes each plus a comma and a space give 20 bytes.
  constexpr std::string_view kGreeting = "Привет, мир";
  ASSERT_EQ(kGreeting.size(), 20u) << "the source must be read as UTF-8";
  EXPECT_EQ(eng::Md5Hex(kGreeting), "464899b4b50fc966ad2753ca039e7378");
}

TEST(Md5Hex, UsesEveryByteUpToTheLengthEvenZeroBytes) {
  using namespace std::string_view_literals;
  // The sv suffix keeps all three bytes; a conversion from a plain C string would stop after the
  // "a".
  EXPECT_EQ(eng::Md5Hex("a\0b"sv), "70350f6027bce3713f6b76473084309b");
  EXPECT_NE(eng::Md5Hex("a\0b"sv), eng::Md5Hex("a"));
}

}  // namespace
