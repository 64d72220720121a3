// Every data file parser of the content loader on any bytes: each gives usable records (the
// built-in ones where the input fails) and never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/scene/ContentLoader.h"
#include "engine/scene/Log.h"
#include "game/core/GameSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  eng::Log log;
  log.SetEcho(false);
  const content::ContentLoader loader(content::ContentPaths{}, log);

  const auto palettes = loader.ParsePalettes(text, "palettes.json");
  if (palettes.empty()) std::abort();
  for (const auto& p : palettes)
    if (p.gradient.size() < 2 || p.player.empty()) std::abort();

  const auto themes = loader.ParseThemes(text, "themes.json");
  if (themes.size() != static_cast<size_t>(content::ContentLoader::kThemeCount)) std::abort();
  for (size_t id = 0; id < themes.size(); ++id)
    if (themes[id].id != static_cast<int>(id) || themes[id].price < 0) std::abort();

  const auto settings = loader.ParseSettings(text, "settings.json");
  if (!game::GameSettings::IsValidSalt(settings.digestSalt)) std::abort();

  (void)loader.ParseTexts(text, "texts.json");
  return 0;
}
