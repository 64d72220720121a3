#pragma once
#include <string>
#include <string_view>

namespace game {

// Program settings that are not scene content: the progress digest salt, the leaderboard id and
// the store-page link. The content loader fills `current` from the settings file before the scene
// is built; the defaults below keep the game working when that file is missing or bad.
struct GameSettings {
  // Fixed text mixed into the progress digest; 31 letters, digits or underscores. Never stored.
  std::string digestSalt = kDefaultDigestSalt;
  // Identifier of the game's leaderboard on the games service.
  std::string leaderboardId = "hoplark_best_score";
  // Store page of the game, opened by the rate prompt.
  std::string storeUrl = "market://details?id=com.hoplark.game";
  // The same page as a web link, which any receiver of a shared score can open.
  std::string storeWebUrl = "https://play.google.com/store/apps/details?id=com.hoplark.game";

  // The same value as the shipped settings file: a launch that cannot read that file must still
  // accept the player's digest, or it would reset all progress for good.
  static constexpr const char* kDefaultDigestSalt = "Hk7_qZ2mVx9Lp4Rt_Wn8Bc3Yd6Fs1Jg";

  // True for a usable salt: exactly 31 characters, each a letter, digit or underscore.
  static bool IsValidSalt(std::string_view salt);
  // The salt the digest uses: digestSalt when valid, else the default salt.
  const std::string& Salt() const;

  // The settings in force. Reset to the defaults by Globals::ResetStatics().
  static GameSettings current;
};

}  // namespace game
