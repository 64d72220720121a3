/*
 * Converts loaded records into the types the game uses, leaving the records unchanged. Asset names
 * are resolved through the shared AssetCache, so themes naming the same file share one load.
 */
#include "content/scene/ContentRecords.h"

namespace content {

game::ColorScheme MakeColorScheme(const PaletteRecord& palette) { return {palette.gradient, palette.player}; }

// The cache loads on first request, so this call may read files. Empty names become null assets.
game::LevelTheme MakeLevelTheme(const ThemeRecord& theme, AssetCache& assets) {
  game::LevelTheme out;
  out.name = theme.name;
  out.player = assets.Texture(theme.player);
  out.playerMask = assets.Texture(theme.playerMask);
  out.platform = assets.Texture(theme.platform);
  out.platformMask = assets.Texture(theme.platformMask);
  out.bg = assets.Texture(theme.bg);
  out.bgMask = assets.Texture(theme.bgMask);
  out.floor = assets.Texture(theme.floor);
  out.floorMask = assets.Texture(theme.floorMask);
  out.soundSet.jump = assets.Clip(theme.jump);
  out.soundSet.hit = assets.Clip(theme.hit);
  // An empty name still adds a null clip, so positions match the record's list.
  for (const std::string& file : theme.split) out.soundSet.split.push_back(assets.Clip(file));
  for (const std::string& file : theme.expand) out.soundSet.expand.push_back(assets.Clip(file));
  return out;
}

game::GameSettings MakeGameSettings(const SettingsRecord& settings) {
  game::GameSettings out;
  out.digestSalt = settings.digestSalt;
  out.leaderboardId = settings.leaderboardId;
  // The field names differ: storeUri fills storeUrl.
  out.storeUrl = settings.storeUri;
  out.storeWebUrl = settings.storeWebUri;
  return out;
}

}  // namespace content
