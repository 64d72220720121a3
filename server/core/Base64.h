#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace scores {

// Standard alphabet with padding.
std::string Base64Encode(std::string_view bytes);
// Strict: the standard alphabet, padding optional but only at the end, no whitespace, no stray
// bits in the last character. nullopt when the text is not such base64.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace scores
