// The content loader: the shipped data files, and damaged ones that must never stop the game.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameSession.h"
#include "content/ContentPaths.h"
#include "content/scene/ContentLoader.h"
#include "engine/scene/Log.h"
#include "game/core/Data.h"
#include "game/core/GameController.h"
#include "game/core/GameSettings.h"
#include "game/core/Globals.h"
#include "game/core/State.h"
#include "game/world/BgElement.h"

namespace {

using content::ContentLoader;

// Feeds the content loader the shipped data files, then damaged text, extreme nesting and odd
// kinds of file, and checks that usable content comes back with the problem logged. Most tests
// hand JSON text straight to one of the Parse methods. The others go through LoadAll and real
// folders, and the last one runs a whole game session on a damaged folder. Results are judged
// against the loader's own Default methods, and the log is searched for warnings that mention a
// file name or phrase. Since a log keeps the lines of each call made with it, table-driven tests
// build a new Loader per case.
int Warnings(const eng::Log& log, const std::string& about) {
  int n = 0;
  for (const eng::LogLine& line : log.Lines())
    if (line.level == eng::LogLevel::Warning && line.text.find(about) != std::string::npos) ++n;
  return n;
}

// The log must stay declared before the loader: members are initialised in declaration order, and
// the loader is constructed with the log.
struct Loader {
  Loader() { log.SetEcho(false); }
  eng::Log log;
  ContentLoader loader{content::ContentPaths::Default(), log};
};

TEST(ContentLoader, TheShippedDataFilesAreCompleteAndClean) {
  Loader l;
  const content::GameContent all = l.loader.LoadAll();
  EXPECT_EQ(Warnings(l.log, "Content:"), 0);
  EXPECT_GE(all.palettes.size(), 1u);
  ASSERT_EQ(all.themes.size(), 10u);
  // A theme's position in the list equals its id, so code can index the list by id.
  for (int id = 0; id < 10; ++id) EXPECT_EQ(all.themes[static_cast<size_t>(id)].id, id);
  EXPECT_EQ(all.themes[0].price, 0);
  for (const auto& p : all.palettes) {
    EXPECT_GE(p.gradient.size(), 2u);
    EXPECT_GE(p.player.size(), 1u);
  }
  EXPECT_TRUE(game::GameSettings::IsValidSalt(all.settings.digestSalt));
  EXPECT_FALSE(all.settings.storeUri.empty());
  // Russian and Ukrainian both get the rus text, and another language such as German gets eng. An
  // unknown key gives the caller's fallback.
  EXPECT_EQ(all.Text("play", "ru", "?"), all.texts.at("play").rus);
  EXPECT_EQ(all.Text("play", "uk", "?"), all.texts.at("play").rus);
  EXPECT_EQ(all.Text("play", "de", "?"), all.texts.at("play").eng);
  EXPECT_EQ(all.Text("no such text", "en", "fallback"), "fallback");
}

struct BrokenPalettes {
  const char* what;
  const char* json;
  size_t palettes;  // usable palettes left (0: the built-in ones)
};

TEST(ContentLoader, DamagedPalettesWarnAndKeepAtLeastOnePalette) {
  const BrokenPalettes cases[] = {
      {"not json", "{\"palettes\": [", 0},
      {"empty file", "", 0},
      {"wrong root", "[1, 2, 3]", 0},
      {"list missing", "{\"colours\": []}", 0},
      {"list of the wrong kind", "{\"palettes\": {\"a\": 1}}", 0},
      {"empty list", "{\"palettes\": []}", 0},
      {"one gradient colour", "{\"palettes\": [{\"gradient\": [[1,0,0,1]], \"player\": [[0,0,0,1]]}]}", 0},
      {"channel as text", "{\"palettes\": [{\"gradient\": [[1,0,0,1],[\"red\",0,0,1]], \"player\": [[0,0,0,1]]}]}", 0},
      {"no block colour", "{\"palettes\": [{\"gradient\": [[1,0,0,1],[0,1,0,1]], \"player\": []}]}", 0},
      {"one bad among good",
       "{\"palettes\": [{\"gradient\": [[1,0,0],[0,1,0]], \"player\": [[0,0,1]]}, {\"gradient\": 5}]}", 1},
  };
  // The new Loader in each round stops a warning from one case from satisfying the check of the
  // next.
  for (const BrokenPalettes& c : cases) {
    Loader l;
    const auto palettes = l.loader.ParsePalettes(c.json, "palettes.json");
    EXPECT_GE(Warnings(l.log, "palettes.json"), 1) << c.what;
    // A count of 0 in the table means that no palette survived, so the size of the built-in list
    // is expected. In the last case the second record has the number 5 as its gradient and is
    // dropped alone, which leaves 1.
    const size_t expected = c.palettes ? c.palettes : ContentLoader::DefaultPalettes().size();
    EXPECT_EQ(palettes.size(), expected) << c.what;
    // Whether parsed or built in, each palette keeps the minimum of two gradient colours and one
    // block colour.
    for (const auto& p : palettes) {
      EXPECT_GE(p.gradient.size(), 2u) << c.what;
      EXPECT_GE(p.player.size(), 1u) << c.what;
    }
  }
}

TEST(ContentLoader, ColoursAreClampedAndTakeFullAlphaWhenGivenThree) {
  Loader l;
  const auto palettes =
      l.loader.ParsePalettes("{\"palettes\": [{\"gradient\": [[2,-1,0.5],[0,1,0,0.25]], \"player\": [[0,0,1]]}]}", "p");
  ASSERT_EQ(palettes.size(), 1u);
  // Channels are limited to 0..1, so 2 becomes 1, -1 becomes 0 and 0.5 stays. The missing fourth
  // channel becomes an alpha of 1.
  EXPECT_EQ(palettes[0].gradient[0], eng::Color(1.0f, 0.0f, 0.5f, 1.0f));
  // An alpha that is given is kept as it is, here 0.25.
  EXPECT_EQ(palettes[0].gradient[1], eng::Color(0.0f, 1.0f, 0.0f, 0.25f));
  // Clamping is silent: a channel out of range is corrected and not reported as damage.
  EXPECT_EQ(Warnings(l.log, "Content:"), 0);
}

struct BrokenThemes {
  const char* what;
  const char* json;
  int brokenId;  // the theme the built-in record stands in for (-1: all of them)
};

// A bad record costs only itself, and the built-in theme takes its slot. A record whose id is
// unusable, such as 12 or "two", belongs to no slot, so those cases look at theme 0 instead.
TEST(ContentLoader, DamagedThemesWarnAndAlwaysGiveTenThemes) {
  const BrokenThemes cases[] = {
      {"not json", "themes!", -1},
      {"wrong root", "{\"themes\": 3}", -1},
      {"price as text", "{\"themes\": [{\"id\": 0, \"price\": \"free\"}]}", 0},
      {"negative price", "{\"themes\": [{\"id\": 4, \"price\": -5}]}", 4},
      {"id out of range", "{\"themes\": [{\"id\": 12, \"price\": 5}]}", 0},
      {"id as text", "{\"themes\": [{\"id\": \"two\"}]}", 0},
      {"file name as number", "{\"themes\": [{\"id\": 3, \"player\": 7}]}", 3},
      {"sound list of numbers", "{\"themes\": [{\"id\": 5, \"sounds\": {\"split\": [1, 2]}}]}", 5},
      {"record not an object", "{\"themes\": [17]}", 0},
  };
  const auto defaults = ContentLoader::DefaultThemes();
  for (const BrokenThemes& c : cases) {
    Loader l;
    const auto themes = l.loader.ParseThemes(c.json, "themes.json");
    EXPECT_GE(Warnings(l.log, "themes.json"), 1) << c.what;
    ASSERT_EQ(themes.size(), 10u) << c.what;
    for (int id = 0; id < 10; ++id) EXPECT_EQ(themes[static_cast<size_t>(id)].id, id) << c.what;
    // With -1 the whole file was unusable, and theme 9 is compared as a sample of the built-in
    // list. With 4, theme 4 must have the default price and not the -5 from the record.
    const size_t stand = c.brokenId < 0 ? 9u : static_cast<size_t>(c.brokenId);
    EXPECT_EQ(themes[stand].player, defaults[stand].player) << c.what;
    EXPECT_EQ(themes[stand].price, defaults[stand].price) << c.what;
  }
}

TEST(ContentLoader, ThemesAreKeptByIdWithAbsentFilesAsNone) {
  Loader l;
  std::string json = "{\"themes\": [";
  // The records are written from 9 down to 0, so the checks below pass only if themes are placed
  // by id and not by their order in the file.
  for (int id = 9; id >= 0; --id) {
    json += "{\"id\": " + std::to_string(id) + ", \"price\": " + std::to_string(id * 10) + ", \"player\": \"p" +
            std::to_string(id) + ".png\", \"bgMask\": null, \"sounds\": {\"jump\": null}}";
    // Id 0 is written last and gets no comma, which keeps the list valid JSON.
    json += id ? "," : "";
  }
  json += ", {\"id\": 3, \"price\": 1}]}";  // a repeated id is refused
  const auto themes = l.loader.ParseThemes(json, "themes.json");
  ASSERT_EQ(themes.size(), 10u);
  for (int id = 0; id < 10; ++id) {
    const auto& t = themes[static_cast<size_t>(id)];
    // The first record of an id wins: theme 3 must cost 30, not the 1 of the repeated record.
    EXPECT_EQ(t.price, id * 10);
    EXPECT_EQ(t.player, std::string("p") + std::to_string(id) + ".png");
    // A null bgMask or jump and a split that is not mentioned at all come out empty. They are not
    // filled in from the built-in theme, because the record itself is good.
    EXPECT_TRUE(t.bgMask.empty());
    EXPECT_TRUE(t.jump.empty());
    EXPECT_TRUE(t.split.empty());
  }
  EXPECT_EQ(Warnings(l.log, "repeats theme id 3"), 1);
}

TEST(ContentLoader, DamagedSettingsFallBackFieldByField) {
  struct Case {
    const char* what;
    const char* json;
    // True when the salt in the JSON is good enough to replace the built-in one.
    bool saltKept;
    bool storeKept;
  };
  // Salt and store address are judged separately. The short salt is replaced while the store
  // address beside it is kept, and the numeric store address is replaced while its salt is kept.
  const Case cases[] = {
      {"not json", "{", false, false},
      {"short salt", "{\"digestSalt\": \"abc\", \"storeUri\": \"market://x\"}", false, true},
      {"salt with a blank", "{\"digestSalt\": \"Hk7 qZ2mVx9Lp4Rt_Wn8Bc3Yd6Fs1Jg\"}", false, false},
      {"store as number", "{\"digestSalt\": \"Another_valid_salt_of_31_chars1\", \"storeUri\": 5}", true, false},
  };
  const content::SettingsRecord defaults = ContentLoader::DefaultSettings();
  for (const Case& c : cases) {
    Loader l;
    const auto s = l.loader.ParseSettings(c.json, "settings.json");
    EXPECT_GE(Warnings(l.log, "settings.json"), 1) << c.what;
    // This holds for both outcomes, so the built-in salt has to pass the same validity check.
    EXPECT_TRUE(game::GameSettings::IsValidSalt(s.digestSalt)) << c.what;
    // The salt equals the default exactly when the case says it was not kept.
    EXPECT_EQ(s.digestSalt == defaults.digestSalt, !c.saltKept) << c.what;
    EXPECT_EQ(s.storeUri == "market://x", c.storeKept) << c.what;
    // No case names a leaderboard, so this value comes from the defaults even when the rest of the
    // file was read.
    EXPECT_FALSE(s.leaderboardId.empty()) << c.what;
  }
}

TEST(ContentLoader, DamagedTextsAreSkippedOneByOne) {
  Loader l;
  // English is required and Russian is optional: "d" is kept without rus, while "b" is dropped for
  // lacking eng and "c" for not being an object. That leaves two texts and two warnings.
  const auto texts = l.loader.ParseTexts(
      "{\"texts\": {\"a\": {\"eng\": \"A\", \"rus\": \"А\"}, \"b\": {\"rus\": \"Б\"}, \"c\": 3, "
      "\"d\": {\"eng\": \"Two\\\\nlines\"}}}",
      "texts.json");
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts.at("a").rus, "А");
  // The C++ literal yields JSON with an escaped backslash before the n, so the parsed string holds
  // a backslash and an n. The loader then turns that pair into a real line break.
  EXPECT_EQ(texts.at("d").eng, "Two\nlines");
  EXPECT_EQ(Warnings(l.log, "texts.json"), 2);
  Loader broken;
  // Texts have no built-in set to fall back on, so a wrong root gives an empty map and a single
  // warning.
  EXPECT_TRUE(broken.loader.ParseTexts("[]", "texts.json").empty());
  EXPECT_EQ(Warnings(broken.log, "texts.json"), 1);
}

// A value nested n levels deep: [[[...]]].
std::string Nested(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(ContentLoader, DeeplyNestedDataIsRefusedWithOneWarning) {
  // Deep enough to have overflowed the stack when the theme's sounds were copied level by level.
  const std::string deep = Nested(200000);
  // All four files are parsed with this one log, so the counts below are told apart by the file
  // name in each message.
  Loader l;
  const auto themes =
      l.loader.ParseThemes("{\"themes\": [{\"id\": 1, \"sounds\": {\"jump\": " + deep + "}}]}", "themes.json");
  ASSERT_EQ(themes.size(), 10u);
  // The nesting sits inside the record of theme 1, which therefore must be the built-in one.
  EXPECT_EQ(themes[1].jump, ContentLoader::DefaultThemes()[1].jump);
  EXPECT_EQ(Warnings(l.log, "themes.json: nests deeper than"), 1);

  const auto palettes = l.loader.ParsePalettes("{\"palettes\": " + deep + "}", "palettes.json");
  EXPECT_EQ(palettes.size(), ContentLoader::DefaultPalettes().size());
  const auto settings = l.loader.ParseSettings("{\"storeUri\": " + deep + "}", "settings.json");
  EXPECT_EQ(settings.storeUri, ContentLoader::DefaultSettings().storeUri);
  const auto texts = l.loader.ParseTexts("{\"texts\": {\"play\": {\"eng\": " + deep + "}}}", "texts.json");
  EXPECT_TRUE(texts.empty());
  for (const char* file : {"palettes.json", "settings.json", "texts.json"})
    EXPECT_EQ(Warnings(l.log, std::string(file) + ": nests deeper than"), 1) << file;

  // The real files nest a few levels: a little nesting inside a record still loads.
  Loader shallow;
  // The eight levels sit inside the root object, the list and the record, 11 levels in all. They
  // hang on a key the loader does not need, so the palette loads without a warning.
  const auto kept = shallow.loader.ParsePalettes(
      "{\"palettes\": [{\"gradient\": [[1,0,0],[0,1,0]], \"player\": [[0,0,1]], \"notes\": " + Nested(8) + "}]}", "p");
  EXPECT_EQ(kept.size(), 1u);
  EXPECT_EQ(Warnings(shallow.log, "Content:"), 0);
}

// Data files that are no regular files: read nothing, wait for nothing, warn and use the defaults.
TEST(ContentLoader, DataFilesThatAreNoRegularFilesFallBackToTheDefaults) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder, and
  // the removal clears anything left by an earlier process with the same id.
  const fs::path dir = fs::temp_directory_path() / ("hoplark-odd-data-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_symlink("/dev/zero", dir / "palettes.json");       // endless
  ASSERT_EQ(::mkfifo((dir / "themes.json").c_str(), 0600), 0);  // no writer: reading would block
  fs::create_directories(dir / "texts.json");
  {
    // The inner block closes the stream, so all bytes are on disk before the loader looks. The
    // JSON is well formed and its 17 MB exceed the 16 MB limit, so size alone is the reason for
    // refusal.
    std::ofstream big(dir / "settings.json", std::ios::binary);
    big << "{\"storeUri\": \"";
    big << std::string(17u * 1024u * 1024u, 'x') << "\"}";
  }
  content::ContentPaths paths = content::ContentPaths::Default();
  paths.dataDir = dir.string();
  eng::Log log;
  log.SetEcho(false);
  const content::GameContent all = ContentLoader(paths, log).LoadAll();
  EXPECT_EQ(all.palettes.size(), ContentLoader::DefaultPalettes().size());
  EXPECT_EQ(all.themes.size(), 10u);
  EXPECT_EQ(all.settings.storeUri, ContentLoader::DefaultSettings().storeUri);
  EXPECT_TRUE(all.texts.empty());
  // Each file gives one warning with its own reason, and a folder is told apart from other things
  // that are not regular files.
  EXPECT_EQ(Warnings(log, "palettes.json: cannot be read (is not a regular file)"), 1);
  EXPECT_EQ(Warnings(log, "themes.json: cannot be read (is not a regular file)"), 1);
  EXPECT_EQ(Warnings(log, "texts.json: cannot be read (is a folder"), 1);
  EXPECT_EQ(Warnings(log, "settings.json: cannot be read (is larger than 16 MB)"), 1);
  // Removing the tree deletes the link to /dev/zero itself and does not follow it.
  fs::remove_all(dir);
}

// A data folder of damaged files, used by the whole game through the environment override.
class DamagedDataDir {
 public:
  // Each file is damaged in another way: a value of the wrong kind inside a palette, bytes that
  // are not JSON, and a number where the salt belongs. The variable is set once the files are
  // written.
  DamagedDataDir() {
    dir_ = std::filesystem::temp_directory_path() / ("hoplark-data-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    Write("palettes.json", "{\"palettes\": [{\"gradient\": 1}]}");
    Write("themes.json", "\x01\x02 not json at all");
    Write("settings.json", "{\"digestSalt\": 31}");
    // texts.json is missing altogether.
    ::setenv("HOPLARK_DATA_DIR", dir_.string().c_str(), 1);
  }
  ~DamagedDataDir() {
    ::unsetenv("HOPLARK_DATA_DIR");
    // Passing an error code makes a failed removal report here instead of throwing, since an
    // exception leaving a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  // The temporary stream is closed at the end of the statement, so the file is complete when this
  // returns.
  void Write(const char* name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  std::filesystem::path dir_;
};

TEST(ContentLoader, TheGameRunsOnBuiltInContentWhenEveryDataFileIsDamaged) {
  // Must be declared before the session, so the variable is set while the session loads its
  // content and the folder outlives the session.
  DamagedDataDir damaged;
  // Static state outlives a single test in the same process, so both resets come before the
  // session is built.
  game::Globals::ResetStatics();
  game::BgElement::ResetStatics();
  app::SessionOptions options;
  app::GameSession session(options);
  const eng::Log& log = session.engine().log();
  for (const char* file : {"palettes.json", "themes.json", "settings.json", "texts.json"})
    EXPECT_GE(Warnings(log, file), 1) << file;
  // Stops the test here on null, because the next lines dereference the data.
  ASSERT_NE(game::Globals::data.Get(), nullptr);
  EXPECT_EQ(game::Globals::data->levelTheme.size(), 10u);
  EXPECT_EQ(game::Globals::data->colorScheme.size(), ContentLoader::DefaultPalettes().size());
  EXPECT_EQ(game::GameSettings::current.digestSalt, game::GameSettings::kDefaultDigestSalt);
  // The scene gets two frames before the round starts. After 60 more the state must still be the
  // running game, so play itself works on built-in content.
  session.Frames(2);
  game::Globals::gc->StartGame();
  session.Frames(60);
  EXPECT_EQ(game::Globals::gameState, game::State::game);
}

}  // namespace
