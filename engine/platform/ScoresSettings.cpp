/*
 * Picks the score service address and the board name for one run: a value given for the run wins,
 * then the stored one, then no service or the system user's name. A name that fails the check
 * falls back to that user's name and leaves the store as it was. Both settings are settled
 * separately and work without a store.
 */
#include "engine/platform/ScoresSettings.h"

#include "engine/platform/PlayerName.h"
#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/Utf8.h"

namespace eng {

std::string BoardNameOfLocalUser(const std::string& localUserName) {
  size_t i = 0;
  // Steps by whole codepoints, so the cut never splits a UTF-8 character: 30 two-byte letters
  // leave i at 48, after the 24th.
  for (size_t chars = 0; i < localUserName.size() && chars < 24; ++chars) NextCodepoint(localUserName, i);
  const std::string cut = localUserName.substr(0, i);
  return CheckPlayerName(cut).empty() ? cut : "Player";
}

ScoresSettings ResolveScoresSettings(const ScoresSettingsGiven& given, PreferencesStore* prefs,
                                     const std::string& localUserName, Log& log) {
  ScoresSettings out;
  if (given.server) {
    // "off" turns into empty text, which is also what gets stored, so later runs read it as no
    // service.
    out.server = *given.server == ScoresSettings::kNoServer ? "" : *given.server;
    if (given.keepServer && prefs) prefs->SetText(ScoresSettings::kServerKey, out.server);
  } else if (prefs) {
    out.server = prefs->GetText(ScoresSettings::kServerKey);
  }

  const std::string local = BoardNameOfLocalUser(localUserName);
  std::string name;
  const char* what = "the stored player name";  // for the warning
  if (given.name) {
    name = *given.name;
    what = "the player name given";
  } else if (prefs) {
    name = prefs->GetText(ScoresSettings::kNameKey);
  }
  if (name.empty()) {
    out.name = local;
    if (given.name && given.keepName && prefs) prefs->SetText(ScoresSettings::kNameKey, "");
  } else if (const std::string why = CheckPlayerName(name); !why.empty()) {
    // The name itself is not repeated: it may hold what a terminal or log should not show.
    log.Warning(std::string("Score service: ") + what + " is not used (" + why + "); the player is named '" + local +
                "'");
    out.name = local;
  } else {
    out.name = name;
    if (given.name && given.keepName && prefs) prefs->SetText(ScoresSettings::kNameKey, name);
  }
  return out;
}

}  // namespace eng
