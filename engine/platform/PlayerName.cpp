/*
 * Walks a name one code point at a time and returns the first objection found, so a bad character
 * is reported before a wrong length.
 */
#include "engine/platform/PlayerName.h"

#include <cstdint>

namespace eng {
namespace {

// Decodes one code point at `i`, advancing it; -1 for an invalid, overlong or surrogate sequence.
int32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  int len = 0;
  int32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return -1;
  }
  // A sequence cut off by the end of the name is refused before its missing bytes are read.
  if (i + static_cast<size_t>(len) > s.size()) return -1;
  for (int k = 1; k < len; ++k) {
    const unsigned char cc = byte(i + static_cast<size_t>(k));
    if ((cc & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Smallest code point that needs each length, indexed by len: C0 AF decodes to 0x2F, below 0x80,
  // so it is overlong.
  static constexpr int32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += static_cast<size_t>(len);
  return cp;
}

bool IsControl(int32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

bool IsBidiControl(int32_t cp) { return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069); }

}  // namespace

std::string CheckPlayerName(std::string_view name) {
  size_t count = 0;
  // NextCodePoint advances i; on failure i stays put, so the loop must return.
  for (size_t i = 0; i < name.size();) {
    const int32_t cp = NextCodePoint(name, i);
    if (cp < 0) return "name is not valid UTF-8";
    if (IsControl(cp)) return "name holds a control character";
    if (IsBidiControl(cp)) return "name holds a bidirectional override";
    ++count;
  }
  if (count == 0) return "name is empty";
  // Code points are counted, not bytes: a letter followed by a combining accent counts as two.
  if (count > 24) return "name is longer than 24 characters";
  return {};
}

}  // namespace eng
