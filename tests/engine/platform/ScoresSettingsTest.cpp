// The shared board's settings: given for a run or kept in the preferences store, and the player's
// name held to the board's rule.
#include "engine/platform/ScoresSettings.h"

#include <gtest/gtest.h>

#include "engine/platform/PlayerName.h"
#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"

namespace {

using eng::ScoresSettings;

// Runs a table of given and stored settings through eng::ResolveScoresSettings and checks both
// what it returns for this run and what the preferences store holds afterwards. What is given wins
// over what is stored, and the system user's name is the last resort; a given value is written
// back only when its flag asks for it. The second test covers how that last resort is made to fit
// the board's rule.
TEST(ScoresSettings, WhatARunIsGivenWinsAndTheCommandLineKeepsIt) {
  struct Case {
    const char* what;
    // In order: the server, whether to keep it, the name, whether to keep it. {} gives nothing,
    // which differs from giving an empty name.
    eng::ScoresSettingsGiven given;
    const char* storedServer;
    const char* storedName;
    const char* server;      // used
    const char* name;        // used
    const char* keptServer;  // in the store after
    const char* keptName;
    bool warned;
  };
  // Must outlive the table, which holds pointers from its c_str().
  const std::string z24(24, 'z');
  // The literal with the bad stored name is split before "b" because b is a hex digit and would
  // otherwise be read as part of the escape \xAE.
  const Case cases[] = {
      {"nothing given, nothing stored", {}, "", "", "", "sam", "", "", false},
      {"the settings", {}, "https://s.example", "Ann", "https://s.example", "Ann", "https://s.example", "Ann", false},
      {"the command line, kept",
       {"https://t.example", true, "Bea", true},
       "https://s.example",
       "Ann",
       "https://t.example",
       "Bea",
       "https://t.example",
       "Bea",
       false},
      {"the environment, for this run only",
       {"https://t.example", false, "Bea", false},
       "https://s.example",
       "Ann",
       "https://t.example",
       "Bea",
       "https://s.example",
       "Ann",
       false},
      {"off forgets the address", {"off", true, {}, false}, "https://s.example", "", "", "sam", "", "", false},
      {"off for this run",
       {"off", false, {}, false},
       "https://s.example",
       "",
       "",
       "sam",
       "https://s.example",
       "",
       false},
      {"an empty name goes back to the system user's", {{}, false, "", true}, "", "Ann", "", "sam", "", "", false},
      {"a bad name given is neither used nor kept",
       {{}, false, "bad\x01name", true},
       "",
       "Ann",
       "",
       "sam",
       "",
       "Ann",
       true},
      {"a bad stored name is not used",
       {},
       "",
       "a\xE2\x80\xAE"
       "b",
       "",
       "sam",
       "",
       "a\xE2\x80\xAE"
       "b",
       true},
      {"25 characters are too many", {{}, false, std::string(25, 'z'), true}, "", "", "", "sam", "", "", true},
      {"24 are fine", {{}, false, z24, true}, "", "", "", z24.c_str(), "", z24.c_str(), false},
  };
  for (const Case& c : cases) {
    // A fresh log and store for each case, so that neither lines nor kept values carry over into
    // the next.
    eng::Log log;
    log.SetEcho(false);
    auto prefs = eng::PreferencesStore::OpenInMemory(log);
    // An empty entry leaves the key unset, as on a first launch.
    if (*c.storedServer) prefs->SetText(ScoresSettings::kServerKey, c.storedServer);
    if (*c.storedName) prefs->SetText(ScoresSettings::kNameKey, c.storedName);
    const ScoresSettings got = eng::ResolveScoresSettings(c.given, prefs.get(), "sam", log);
    EXPECT_EQ(got.server, c.server) << c.what;
    EXPECT_EQ(got.name, c.name) << c.what;
    EXPECT_EQ(prefs->GetText(ScoresSettings::kServerKey), c.keptServer) << c.what;
    EXPECT_EQ(prefs->GetText(ScoresSettings::kNameKey), c.keptName) << c.what;
    // A refused name is told exactly once, and an accepted or missing one not at all.
    EXPECT_EQ(log.Lines().size(), c.warned ? 1u : 0u) << c.what;
    for (const auto& line : log.Lines()) {
      EXPECT_NE(line.text.find("is not used"), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find('\x01'), std::string::npos) << "the bad name is not repeated";
    }
  }
}

TEST(ScoresSettings, TheSystemUserNameIsCutToTheBoardsRule) {
  EXPECT_EQ(eng::BoardNameOfLocalUser("sam"), "sam");
  EXPECT_EQ(eng::BoardNameOfLocalUser(std::string(30, 'x')), std::string(24, 'x'));
  // Four characters of two bytes each come through unchanged, so names need not be ASCII.
  EXPECT_EQ(eng::BoardNameOfLocalUser("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"), "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD");
  // Empty, with a control character, or not valid UTF-8: such a name is replaced whole, not
  // repaired.
  for (const char* bad : {"", "a\tb", "\xff"}) EXPECT_EQ(eng::BoardNameOfLocalUser(bad), "Player") << bad;
  // An empty answer means accepted: the shortened name passes the same check as one typed in.
  EXPECT_EQ(eng::CheckPlayerName(eng::BoardNameOfLocalUser(std::string(40, 'y'))), "");
}

}  // namespace
