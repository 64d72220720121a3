#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eng {

// Code point used in place of a malformed UTF-8 sequence.
inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point that starts at byte `i` of `text` and moves `i` past it.
// Malformed, overlong or truncated sequences yield U+FFFD and skip one byte, so any input terminates.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace eng
