#pragma once
#include <optional>
#include <string>

namespace eng {

class Log;
class PreferencesStore;

// The shared score board's two settings: the service's address and the player's name on it.
// Each lives in the preferences store; a value given for one run (the command line, the
// environment) wins over it, and one given on the command line becomes the setting.
struct ScoresSettings {
  std::string server;  // the service's address; empty: none (the local board only)
  std::string name;    // the player's name on the shared board; always a valid one

  // Keys in the preferences store (texts; empty or missing: not set).
  static constexpr const char* kServerKey = "ScoresServer";
  static constexpr const char* kNameKey = "ScoresName";
  // Given as the address, it means no service (and, kept, forgets the setting).
  static constexpr const char* kNoServer = "off";
};

// What a run was given; nullopt: nothing, the setting holds.
struct ScoresSettingsGiven {
  std::optional<std::string> server;  // kNoServer: none
  bool keepServer = false;            // store it as the setting
  std::optional<std::string> name;    // empty: the system user's name
  bool keepName = false;
};

// The settings a run uses. A name that breaks the board's rule (CheckPlayerName) is not used or
// kept: one warning, and the player is named after the system user (cut to 24 characters). A
// missing store keeps nothing and reads nothing.
ScoresSettings ResolveScoresSettings(const ScoresSettingsGiven& given, PreferencesStore* prefs,
                                     const std::string& localUserName, Log& log);

// The system user's name as a board name: cut to 24 characters, "Player" when it breaks the rule.
std::string BoardNameOfLocalUser(const std::string& localUserName);

}  // namespace eng
