#pragma once
#include <string>
#include <string_view>

namespace eng {

// Empty when `name` may be a player's name on the shared board: 1 to 24 characters of valid UTF-8,
// none of them a control character or a bidirectional override or isolate (which would reorder
// the board's rows as shown). Otherwise the reason. The service and the game apply the same rule.
std::string CheckPlayerName(std::string_view name);

}  // namespace eng
