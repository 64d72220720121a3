/*
 * Turns the JSON data files into records the game can use even when the input is damaged. Each
 * Load method reads one file and hands its text to the matching Parse method, or takes the
 * built-in values when the file cannot be read. The Parse methods check the shape of the root
 * first and then each record, warning about and dropping what does not fit. Palettes from a file
 * replace the built-in list, while themes and settings are laid over a full set of defaults.
 */
#include "content/scene/ContentLoader.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/platform/RegularFile.h"
#include "engine/scene/Log.h"
#include "game/core/GameSettings.h"
#include "game/ui/Lang.h"

namespace content {

using nlohmann::json;

namespace {

// A colour is [r, g, b] or [r, g, b, a] with numbers; channels are clamped to [0, 1].
bool ReadColor(const json& value, eng::Color& out) {
  // Both array forms pass; with three numbers the alpha stays at the 1 preset below.
  if (!value.is_array() || value.size() < 3 || value.size() > 4) return false;
  float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_number()) return false;
    channels[i] = eng::Clamp01(value[i].get<float>());
  }
  // Written only once all channels have been read, so a failed read leaves out unchanged.
  out = eng::Color(channels[0], channels[1], channels[2], channels[3]);
  return true;
}

// An empty array succeeds and gives an empty list, so callers check the count themselves. On
// failure out may hold the colours before the bad one and must not be used.
bool ReadColors(const json& value, std::vector<eng::Color>& out) {
  if (!value.is_array()) return false;
  out.clear();
  for (const json& item : value) {
    eng::Color c;
    if (!ReadColor(item, c)) return false;
    out.push_back(c);
  }
  return true;
}

// An optional asset name: a text, or null / absent for none.
bool ReadName(const json& record, const char* key, std::string& out) {
  const auto it = record.find(key);
  // Absent and null both succeed with an empty name, which AssetCache later turns into a null
  // asset. Only a value of another type is an error.
  if (it == record.end() || it->is_null()) {
    out.clear();
    return true;
  }
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Like ReadName for a list: absent or null gives an empty list. One item that is not a text fails
// the whole list, and out may then be partly filled.
bool ReadNames(const json& record, const char* key, std::vector<std::string>& out) {
  out.clear();
  const auto it = record.find(key);
  if (it == record.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  for (const json& item : *it) {
    if (!item.is_string()) return false;
    out.push_back(item.get<std::string>());
  }
  return true;
}

// No data file nests deeper than a few levels (a list of records holding lists of colours). A
// deeper one is damaged or hostile, and copying or walking it level by level could run out of stack.
constexpr int kMaxNesting = 16;

// Parses a data file. Discarded when it is no JSON or nests deeper than kMaxNesting; then
// problem says which, for the one warning the caller writes.
json ParseData(const std::string& text, std::string& problem) {
  bool tooDeep = false;
  // The parser calls this for each event with the current depth. Only the start of an object or
  // array can open a new level, so only those events are tested.
  const json::parser_callback_t depthGuard = [&tooDeep](int depth, json::parse_event_t event, json&) {
    if (depth > kMaxNesting &&
        (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start))
      tooDeep = true;
    return !tooDeep;  // nothing more is kept once it is too deep
  };
  // The last argument turns exceptions off: a syntax error comes back as a discarded value instead
  // of a throw.
  json root = json::parse(text, depthGuard, false);
  // Tested before the syntax result, because values refused by the callback do not count as a
  // parse error: the root may come back as null. Returning a discarded value explicitly lets
  // callers use one check for both failures.
  if (tooDeep) {
    problem = "nests deeper than " + std::to_string(kMaxNesting) + " levels";
    return json(json::value_t::discarded);
  }
  if (root.is_discarded()) problem = "not valid JSON";
  return root;
}

// ThemeAsset(3, "bg") gives "theme3_bg.png", the naming pattern the asset generator uses for its
// theme files.
std::string ThemeAsset(int id, const char* part) { return "theme" + std::to_string(id) + "_" + part + ".png"; }

}  // namespace

// Falls back in steps: the text in the wanted language, then the English one, then the caller's
// fallback. With rus empty and eng "Play", a Russian reader gets "Play"; with both empty, the
// fallback.
std::string GameContent::Text(const std::string& key, const std::string& language, const std::string& fallback) const {
  const auto it = texts.find(key);
  if (it == texts.end()) return fallback;
  const std::string& text = game::Lang::ReadsRussian(language) ? it->second.rus : it->second.eng;
  return text.empty() ? (it->second.eng.empty() ? fallback : it->second.eng) : text;
}

void ContentLoader::Warn(const std::string& source, const std::string& problem) const {
  log_.Warning("Content: " + source + ": " + problem);
}

// An empty optional means the warning has already been written, so callers pick their defaults
// without logging again. A returned text is not yet checked in any way; that is the job of the
// Parse methods.
std::optional<std::string> ContentLoader::ReadFile(const std::string& file) const {
  std::string text, why;
  if (!eng::ReadRegularFile(paths_.Data(file), text, why)) {
    Warn(file, "cannot be read (" + why + "); using the built-in defaults");
    return std::nullopt;
  }
  return text;
}

// The four parts fall back independently: a damaged themes.json does not affect the palettes,
// settings or texts.
GameContent ContentLoader::LoadAll() const {
  GameContent content;
  content.palettes = LoadPalettes();
  content.themes = LoadThemes();
  content.settings = LoadSettings();
  content.texts = LoadTexts();
  return content;
}

std::vector<PaletteRecord> ContentLoader::LoadPalettes() const {
  const auto text = ReadFile("palettes.json");
  return text ? ParsePalettes(*text, "palettes.json") : DefaultPalettes();
}

std::vector<ThemeRecord> ContentLoader::LoadThemes() const {
  const auto text = ReadFile("themes.json");
  return text ? ParseThemes(*text, "themes.json") : DefaultThemes();
}

SettingsRecord ContentLoader::LoadSettings() const {
  const auto text = ReadFile("settings.json");
  return text ? ParseSettings(*text, "settings.json") : DefaultSettings();
}

// There is no built-in table of texts. An empty map makes GameContent::Text return the fallback
// its caller passes in.
std::map<std::string, TextRecord> ContentLoader::LoadTexts() const {
  const auto text = ReadFile("texts.json");
  return text ? ParseTexts(*text, "texts.json") : std::map<std::string, TextRecord>{};
}

std::vector<PaletteRecord> ContentLoader::ParsePalettes(const std::string& text, const std::string& source) const {
  std::string problem;
  const json root = ParseData(text, problem);
  // The order of these tests matters: on a const json, operator[] with a missing key is undefined,
  // so contains must come first. The same pattern guards the other look-ups by key.
  if (root.is_discarded() || !root.is_object() || !root.contains("palettes") || !root["palettes"].is_array()) {
    Warn(source, (problem.empty() ? "not a list of palettes" : problem) + "; using the built-in palettes");
    return DefaultPalettes();
  }
  std::vector<PaletteRecord> palettes;
  const json& list = root["palettes"];
  for (size_t i = 0; i < list.size(); ++i) {
    const json& record = list[i];
    PaletteRecord palette;
    // Counts positions in the file from 0, so after a skipped record it no longer equals the index
    // in the returned list.
    const std::string where = "palette " + std::to_string(i);
    // Two colours are the least a gradient may have. The size is tested after ReadColors because a
    // shorter list still reads successfully.
    if (!record.is_object() || !record.contains("gradient") || !ReadColors(record["gradient"], palette.gradient) ||
        palette.gradient.size() < 2) {
      Warn(source, where + " needs a gradient of at least two colours; skipped");
      continue;
    }
    if (!record.contains("player") || !ReadColors(record["player"], palette.player) || palette.player.empty()) {
      Warn(source, where + " needs at least one block colour; skipped");
      continue;
    }
    // The name is optional: one that is missing or not a text stays empty and costs neither the
    // record nor a warning.
    if (record.contains("name") && record["name"].is_string()) palette.name = record["name"].get<std::string>();
    palettes.push_back(std::move(palette));
  }
  // Keeps the promise of at least one palette when every record was skipped or the list was empty.
  if (palettes.empty()) {
    Warn(source, "holds no usable palette; using the built-in palettes");
    return DefaultPalettes();
  }
  return palettes;
}

std::vector<ThemeRecord> ContentLoader::ParseThemes(const std::string& text, const std::string& source) const {
  // Starting from the full default set means each index already holds the theme with that id.
  // Usable records then overwrite their own slot, so the result has kThemeCount entries in id
  // order, however the file orders them.
  std::vector<ThemeRecord> themes = DefaultThemes();
  std::string problem;
  const json root = ParseData(text, problem);
  if (root.is_discarded() || !root.is_object() || !root.contains("themes") || !root["themes"].is_array()) {
    Warn(source, (problem.empty() ? "not a list of themes" : problem) + "; using the built-in themes");
    return themes;
  }
  std::set<int> read;
  const json& list = root["themes"];
  for (size_t i = 0; i < list.size(); ++i) {
    const json& record = list[i];
    const std::string where = "theme record " + std::to_string(i);
    if (!record.is_object()) {
      Warn(source, where + " is not an object; skipped");
      continue;
    }
    // Starts from the plain ThemeRecord, not from the built-in theme of the same id. A record that
    // leaves out its price or a texture gets 0 or no texture, not the built-in value.
    ThemeRecord theme;
    // A record without an id takes its position in the list. If record 0 states id 1 and record 1
    // has none, both claim id 1 and the second is skipped.
    theme.id = static_cast<int>(i);
    if (record.contains("id")) {
      if (!record["id"].is_number_integer()) {
        Warn(source, where + " has an id that is not a whole number; skipped");
        continue;
      }
      theme.id = record["id"].get<int>();
    }
    if (theme.id < 0 || theme.id >= kThemeCount) {
      Warn(source, where + " has id " + std::to_string(theme.id) + " outside 0 to 9; skipped");
      continue;
    }
    // The first usable record for an id wins. Ids enter the set only after all checks have passed,
    // so a broken record does not block a later good one.
    if (read.count(theme.id)) {
      Warn(source, where + " repeats theme id " + std::to_string(theme.id) + "; skipped");
      continue;
    }
    if (record.contains("price")) {
      // The range is tested as long long before the value is narrowed to int. A price of
      // 3000000000 is therefore refused here rather than cut down to some other number, and the
      // upper limit fits a 32-bit int.
      if (!record["price"].is_number_integer() || record["price"].get<long long>() < 0 ||
          record["price"].get<long long>() > 1000000000) {
        Warn(source, where + " has a price that is not a whole number of points; skipped");
        continue;
      }
      theme.price = record["price"].get<int>();
    }
    if (record.contains("name") && record["name"].is_string()) theme.name = record["name"].get<std::string>();
    // A lasting empty object for the reference below to bind to when there is no "sounds" key;
    // every sound name then reads as absent.
    static const json kNoSounds = json::object();
    const json& sounds = record.contains("sounds") ? record["sounds"] : kNoSounds;
    // Stops at the first name of the wrong type. The half-filled theme is a local, so the built-in
    // one in its slot stays intact. A null "sounds" is accepted and leaves all sound names empty.
    const bool ok =
        ReadName(record, "player", theme.player) && ReadName(record, "playerMask", theme.playerMask) &&
        ReadName(record, "platform", theme.platform) && ReadName(record, "platformMask", theme.platformMask) &&
        ReadName(record, "bg", theme.bg) && ReadName(record, "bgMask", theme.bgMask) &&
        ReadName(record, "floor", theme.floor) && ReadName(record, "floorMask", theme.floorMask) &&
        (sounds.is_object() || sounds.is_null()) &&
        (sounds.is_null() || (ReadName(sounds, "jump", theme.jump) && ReadName(sounds, "hit", theme.hit) &&
                              ReadNames(sounds, "split", theme.split) && ReadNames(sounds, "expand", theme.expand)));
    if (!ok) {
      Warn(source, where + " has a file name that is not a text; skipped");
      continue;
    }
    read.insert(theme.id);
    themes[static_cast<size_t>(theme.id)] = std::move(theme);
  }
  // One warning covers all gaps: with ids 3 and 7 unread it lists "3, 7". Themes whose records
  // were skipped above are named here too.
  if (read.size() < static_cast<size_t>(kThemeCount)) {
    std::string missing;
    for (int id = 0; id < kThemeCount; ++id)
      if (!read.count(id)) missing += (missing.empty() ? "" : ", ") + std::to_string(id);
    Warn(source, "no usable record for theme " + missing + "; built-in themes stand in");
  }
  return themes;
}

SettingsRecord ContentLoader::ParseSettings(const std::string& text, const std::string& source) const {
  SettingsRecord settings = DefaultSettings();
  std::string problem;
  const json root = ParseData(text, problem);
  if (root.is_discarded() || !root.is_object()) {
    Warn(source, (problem.empty() ? "not a settings object" : problem) + "; using the built-in settings");
    return settings;
  }
  // Pairs each key with the field it fills, so all settings share one check. A new text setting
  // needs a line here and a value in DefaultSettings.
  const std::pair<const char*, std::string*> fields[] = {{"digestSalt", &settings.digestSalt},
                                                         {"leaderboardId", &settings.leaderboardId},
                                                         {"storeUri", &settings.storeUri},
                                                         {"storeWebUri", &settings.storeWebUri},
                                                         {"shareText", &settings.shareText}};
  for (const auto& [key, target] : fields) {
    const auto it = root.find(key);
    // An absent key keeps its default silently; an empty or non-text value keeps it too, but with
    // a warning.
    if (it == root.end()) continue;
    if (!it->is_string() || it->get<std::string>().empty()) {
      Warn(source, std::string(key) + " is not a text; using the built-in value");
      continue;
    }
    *target = it->get<std::string>();
  }
  // Runs after the overlay because the loop only proves the salt is a non-empty text, not that it
  // has the required form.
  if (!game::GameSettings::IsValidSalt(settings.digestSalt)) {
    Warn(source, "digestSalt must be 31 letters, digits or underscores; using the built-in salt");
    settings.digestSalt = game::GameSettings::kDefaultDigestSalt;
  }
  return settings;
}

std::map<std::string, TextRecord> ContentLoader::ParseTexts(const std::string& text, const std::string& source) const {
  std::map<std::string, TextRecord> texts;
  std::string problem;
  const json root = ParseData(text, problem);
  if (root.is_discarded() || !root.is_object() || !root.contains("texts") || !root["texts"].is_object()) {
    Warn(source, (problem.empty() ? "not a table of texts" : problem) + "; labels keep their built-in texts");
    return texts;
  }
  for (const auto& [key, value] : root["texts"].items()) {
    // English is required and Russian optional, but a "rus" that is present must be a text: null
    // there drops the whole record.
    if (!value.is_object() || !value.contains("eng") || !value["eng"].is_string() ||
        (value.contains("rus") && !value["rus"].is_string())) {
      Warn(source, "text \"" + key + "\" needs an \"eng\" text (and \"rus\" as a text); skipped");
      continue;
    }
    TextRecord record;
    record.eng = game::Lang::WithLineBreaks(value["eng"].get<std::string>());
    // Without "rus" the field stays empty, which GameContent::Text answers with the English text.
    if (value.contains("rus")) record.rus = game::Lang::WithLineBreaks(value["rus"].get<std::string>());
    texts[key] = std::move(record);
  }
  return texts;
}

// Each entry lists name, gradient and block colours, and meets the minimum that ParsePalettes asks
// of a file: two gradient colours and one block colour.
std::vector<PaletteRecord> ContentLoader::DefaultPalettes() {
  return {
      {"Sunset",
       {{1.0f, 0.62f, 0.478f, 1.0f}, {1.0f, 0.435f, 0.49f, 1.0f}},
       {{0.141f, 0.314f, 0.42f, 1.0f}, {1.0f, 0.945f, 0.816f, 1.0f}}},
      {"Sea",
       {{0.31f, 0.639f, 0.878f, 1.0f}, {0.169f, 0.373f, 0.659f, 1.0f}},
       {{1.0f, 0.702f, 0.278f, 1.0f}, {1.0f, 0.42f, 0.42f, 1.0f}}},
      {"Meadow",
       {{0.655f, 0.788f, 0.341f, 1.0f}, {0.31f, 0.478f, 0.322f, 1.0f}},
       {{0.957f, 0.827f, 0.369f, 1.0f}, {0.933f, 0.588f, 0.294f, 1.0f}}},
  };
}

// The entry at index i must have id i, since ParseThemes uses the id as an index into this list.
// Theme 3 costs 250 and uses names such as "theme3_player.png", "jump_3.ogg" and "split_3_0.ogg".
std::vector<ThemeRecord> ContentLoader::DefaultThemes() {
  // Indexed by theme id. Raising kThemeCount without adding prices here would leave the new themes
  // at 0.
  static const int kPrices[kThemeCount] = {0, 100, 150, 250, 350, 500, 650, 800, 1000, 1500};
  std::vector<ThemeRecord> themes;
  for (int id = 0; id < kThemeCount; ++id) {
    ThemeRecord t;
    const std::string n = std::to_string(id);
    t.id = id;
    t.name = "Theme " + n;
    t.price = kPrices[id];
    t.player = ThemeAsset(id, "player");
    t.playerMask = ThemeAsset(id, "playerMask");
    t.platform = ThemeAsset(id, "platform");
    t.platformMask = ThemeAsset(id, "platformMask");
    t.bg = ThemeAsset(id, "bg");
    t.bgMask = ThemeAsset(id, "bgMask");
    t.floor = ThemeAsset(id, "floor");
    t.floorMask = ThemeAsset(id, "floorMask");
    t.jump = "jump_" + n + ".ogg";
    t.hit = "hit_" + n + ".ogg";
    t.split = {"split_" + n + "_0.ogg", "split_" + n + "_1.ogg"};
    t.expand = {"expand_" + n + "_0.ogg", "expand_" + n + "_1.ogg"};
    themes.push_back(std::move(t));
  }
  return themes;
}

// Salt, leaderboard and store address come from a default GameSettings, so those values are kept
// in one place.
SettingsRecord ContentLoader::DefaultSettings() {
  const game::GameSettings defaults;
  SettingsRecord s;
  s.digestSalt = defaults.digestSalt;
  s.leaderboardId = defaults.leaderboardId;
  s.storeUri = defaults.storeUrl;
  s.storeWebUri = "https://play.google.com/store/apps/details?id=com.hoplark.game";
  // The loader does not fill in {best} or {link}; they pass through as plain text.
  s.shareText = "I scored {best} points in the Hoplark \n\n {link}";
  return s;
}

}  // namespace content
