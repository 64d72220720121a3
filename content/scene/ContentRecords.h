#pragma once
#include "content/scene/AssetCache.h"
#include "content/scene/ContentLoader.h"
#include "game/core/ColorScheme.h"
#include "game/core/GameSettings.h"
#include "game/core/LevelTheme.h"

namespace content {

// The data-file records turned into the game's own records, with their assets loaded.
game::ColorScheme MakeColorScheme(const PaletteRecord& palette);
game::LevelTheme MakeLevelTheme(const ThemeRecord& theme, AssetCache& assets);
game::GameSettings MakeGameSettings(const SettingsRecord& settings);

}  // namespace content
