/*
 * Decodes one UTF-8 code point per call: the lead byte gives the length, each continuation byte
 * adds six bits, and the result is range-checked last. `i` must be below text.size(), as the lead
 * byte is read unchecked.
 */
#include "engine/ui/Utf8.h"

namespace eng {

uint32_t NextCodepoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int extra = 0;
  uint32_t cp = 0;
  uint32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07u, minimum = 0x10000;
  } else {
    ++i;
    return kReplacementCharacter;
  }
  if (i + static_cast<size_t>(extra) >= text.size()) {  // truncated at the end
    ++i;
    return kReplacementCharacter;
  }
  for (int k = 1; k <= extra; ++k) {
    const uint8_t next = byte(i + static_cast<size_t>(k));
    if ((next & 0xC0) != 0x80) {
      ++i;
      return kReplacementCharacter;
    }
    // For C3 A9, 0x03 shifted by six plus 0x29 gives 0xE9.
    cp = (cp << 6) | (next & 0x3Fu);
  }
  // C0 80 decodes to 0, below its minimum of 0x80, so it's refused.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacementCharacter;
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

}  // namespace eng
