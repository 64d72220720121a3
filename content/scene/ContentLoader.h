#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/ContentPaths.h"
#include "engine/scene/EngineMath.h"

namespace eng {
class Log;
}

namespace content {

// One palette as the data file gives it: at least two gradient colours and one block colour.
struct PaletteRecord {
  std::string name;
  std::vector<eng::Color> gradient;
  std::vector<eng::Color> player;
};

// One theme as the data file gives it: asset file names relative to the asset folder; an empty
// name means the theme has no such texture or sound.
struct ThemeRecord {
  int id = 0;
  std::string name = "Default";
  int price = 0;
  std::string player, playerMask, platform, platformMask, bg, bgMask, floor, floorMask;
  std::string jump, hit;
  std::vector<std::string> split, expand;
};

// Game-wide settings.
struct SettingsRecord {
  std::string digestSalt;
  std::string leaderboardId;
  std::string storeUri;
  std::string storeWebUri;
  std::string shareText;
};

// A label text in both languages the game speaks.
struct TextRecord {
  std::string eng;
  std::string rus;
};

// Everything the data folder describes, always complete: at least one palette, exactly ten themes,
// every setting filled.
struct GameContent {
  std::vector<PaletteRecord> palettes;
  std::vector<ThemeRecord> themes;
  SettingsRecord settings;
  std::map<std::string, TextRecord> texts;

  // The text for `key` in `language` (Russian where Lang::ReadsRussian says so, else English);
  // `fallback` when the key is unknown.
  std::string Text(const std::string& key, const std::string& language, const std::string& fallback) const;
};

// Reads palettes.json, themes.json, settings.json and texts.json. Bad input never stops the game:
// a missing or damaged file, or a record of the wrong shape, logs one warning naming the file and
// the built-in defaults stand in for what could not be read.
class ContentLoader {
 public:
  static constexpr int kThemeCount = 10;

  ContentLoader(const ContentPaths& paths, eng::Log& log) : paths_(paths), log_(log) {}

  GameContent LoadAll() const;
  std::vector<PaletteRecord> LoadPalettes() const;
  std::vector<ThemeRecord> LoadThemes() const;
  SettingsRecord LoadSettings() const;
  std::map<std::string, TextRecord> LoadTexts() const;

  // The same, parsed from text already in memory; `source` names it in warnings.
  std::vector<PaletteRecord> ParsePalettes(const std::string& json, const std::string& source) const;
  std::vector<ThemeRecord> ParseThemes(const std::string& json, const std::string& source) const;
  SettingsRecord ParseSettings(const std::string& json, const std::string& source) const;
  std::map<std::string, TextRecord> ParseTexts(const std::string& json, const std::string& source) const;

  // The built-in defaults.
  static std::vector<PaletteRecord> DefaultPalettes();
  static std::vector<ThemeRecord> DefaultThemes();
  static SettingsRecord DefaultSettings();

 private:
  std::optional<std::string> ReadFile(const std::string& file) const;
  void Warn(const std::string& source, const std::string& problem) const;

  ContentPaths paths_;
  eng::Log& log_;
};

}  // namespace content
