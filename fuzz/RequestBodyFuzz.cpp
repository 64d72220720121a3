// The score service's request bodies on any bytes: each parser accepts or names a reason, and what
// it accepts keeps the rules the database relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Base64.h"
#include "core/PlayerName.h"
#include "core/Requests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (const auto run = scores::ParseRunRequest(body, error)) {
    if (!scores::ValidLeaderboard(run->leaderboard) || run->claim < 0 || run->replay.empty()) std::abort();
    // The replay went through base64 and comes back the same way.
    if (scores::Base64Decode(scores::Base64Encode(run->replay)) != run->replay) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  error.clear();
  if (const auto name = scores::ParsePlayerRequest(body, error)) {
    if (!scores::CheckPlayerName(*name).empty()) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  // The same bytes as base64 text and as a name.
  if (const auto bytes = scores::Base64Decode(body)) {
    if (scores::Base64Decode(scores::Base64Encode(*bytes)) != bytes) std::abort();
  }
  (void)scores::CheckPlayerName(body);
  return 0;
}
