#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace scores {

inline constexpr int kMaxJsonDepth = 16;

// Parses a request body that must be one JSON object nested at most `maxDepth` deep. The depth is
// measured before parsing, so a hostile body of a million brackets costs one pass and no stack.
// On failure returns nullopt and sets `error`.
std::optional<nlohmann::json> ParseJsonBody(std::string_view body, std::string& error, int maxDepth = kMaxJsonDepth);

// The JSON nesting depth of `text` (brackets inside strings ignored); stops counting past `limit`.
int JsonDepth(std::string_view text, int limit);

}  // namespace scores
