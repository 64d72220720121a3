/*
 * Turns a request body into a JSON object in two passes: a flat scan that bounds the nesting, then
 * the real parse, which recurses into nothing the scan refused.
 */
#include "core/JsonBody.h"

namespace scores {

int JsonDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) deepest = depth;
      // One past the limit is enough for the caller: with limit 16 the 17th open bracket returns
      // 17 at once.
      if (deepest > limit) return deepest;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> ParseJsonBody(std::string_view body, std::string& error, int maxDepth) {
  if (JsonDepth(body, maxDepth) > maxDepth) {
    error = "JSON is nested deeper than " + std::to_string(maxDepth);
    return std::nullopt;
  }
  // With exceptions off, bad syntax gives a discarded value.
  nlohmann::json value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    error = "body is not valid JSON";
    return std::nullopt;
  }
  if (!value.is_object()) {
    error = "body is not a JSON object";
    return std::nullopt;
  }
  return value;
}

}  // namespace scores
