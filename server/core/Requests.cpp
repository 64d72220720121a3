/*
 * Checks request bodies field by field and turns them into typed values. Both parsers first go
 * through ParseJsonBody, then stop at the first broken rule, leaving its reason in the caller's
 * error string.
 */
#include "core/Requests.h"

#include <cctype>

#include "core/Base64.h"
#include "core/JsonBody.h"
#include "core/PlayerName.h"

namespace scores {
namespace {

// The returned pointer looks into the body and is valid only while that JSON value lives, so
// callers copy what they keep.
const std::string* StringField(const nlohmann::json& body, const char* key, std::string& error) {
  const auto it = body.find(key);
  if (it == body.end() || !it->is_string()) {
    error = std::string("\"") + key + "\" must be a string";
    return nullptr;
  }
  return &it->get_ref<const std::string&>();
}

}  // namespace

bool ValidLeaderboard(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    // The cast matters: isalnum is undefined for negative values, which bytes from 0x80 up are
    // where char is signed.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

std::optional<RunRequest> ParseRunRequest(std::string_view text, std::string& error) {
  std::optional<nlohmann::json> body = ParseJsonBody(text, error);
  if (!body) return std::nullopt;
  RunRequest r;
  const std::string* board = StringField(*body, "leaderboard", error);
  if (!board) return std::nullopt;
  if (!ValidLeaderboard(*board)) {
    error = "\"leaderboard\" must be 1-64 letters, digits, . _ or -";
    return std::nullopt;
  }
  r.leaderboard = *board;
  // Integers only, in the database's range: 1e3, 2.5 and numbers past 2^63 are refused, not rounded.
  const auto score = body->find("score");
  bool ok = false;
  // The parser stores whole numbers without a minus sign as unsigned, so this is the usual branch.
  // 9223372036854775808 still fits uint64_t but fails the range check below, before the converted
  // claim can be used.
  if (score != body->end() && score->is_number_unsigned()) {
    const uint64_t v = score->get<uint64_t>();
    ok = v <= uint64_t(INT64_MAX);
    r.claim = static_cast<int64_t>(v);
  } else if (score != body->end() && score->is_number_integer()) {
    r.claim = score->get<int64_t>();
    ok = r.claim >= 0;
  }
  if (!ok) {
    error = "\"score\" must be a whole number from 0 to 9223372036854775807";
    return std::nullopt;
  }
  const std::string* replay = StringField(*body, "replay", error);
  if (!replay) return std::nullopt;
  std::optional<std::string> bytes = Base64Decode(*replay);
  if (!bytes) {
    error = "\"replay\" is not base64";
    return std::nullopt;
  }
  if (bytes->empty()) {
    error = "\"replay\" is empty";
    return std::nullopt;
  }
  r.replay = std::move(*bytes);
  return r;
}

std::optional<std::string> ParsePlayerRequest(std::string_view text, std::string& error) {
  std::optional<nlohmann::json> body = ParseJsonBody(text, error);
  if (!body) return std::nullopt;
  const std::string* name = StringField(*body, "name", error);
  if (!name) return std::nullopt;
  // An empty message means the name is accepted, so error doubles as the verdict.
  error = CheckPlayerName(*name);
  if (!error.empty()) return std::nullopt;
  return *name;
}

}  // namespace scores
