/*
 * Picks the salt for the progress digest: the configured one if it passes the format test, else
 * the built-in default.
 */
#include "game/core/GameSettings.h"

namespace game {

GameSettings GameSettings::current;

bool GameSettings::IsValidSalt(std::string_view salt) {
  if (salt.size() != 31) return false;
  for (const char c : salt) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

const std::string& GameSettings::Salt() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string fallback = kDefaultDigestSalt;
  return IsValidSalt(digestSalt) ? digestSalt : fallback;
}

}  // namespace game
