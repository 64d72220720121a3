#pragma once
#include <string>

#include "content/scene/AssetCache.h"
#include "content/scene/ContentLoader.h"

namespace eng {
class Engine;
class Scene;
}  // namespace eng

namespace content {

// What the scene builders share: the engine, the loaded content and its assets, the label language.
struct SceneContext {
  eng::Engine& engine;
  eng::Scene& scene;
  const GameContent& content;
  AssetCache& assets;
  std::string language;

  // The label text for `key` in the device's language.
  std::string Text(const std::string& key, const std::string& fallback) const {
    return content.Text(key, language, fallback);
  }
};

}  // namespace content
