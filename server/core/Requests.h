#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scores {

// A submission body, checked: a known board name, a whole non-negative score, the replay decoded.
struct RunRequest {
  std::string leaderboard;
  int64_t claim = 0;
  std::string replay;
};

// Each returns nullopt and the reason (for a 400) when the body breaks a rule.
std::optional<RunRequest> ParseRunRequest(std::string_view body, std::string& error);
// The name of POST /v1/players.
std::optional<std::string> ParsePlayerRequest(std::string_view body, std::string& error);

// Board names are short ids of our own choosing: 1-64 of A-Z a-z 0-9 . _ -
bool ValidLeaderboard(std::string_view id);

}  // namespace scores
