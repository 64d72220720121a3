#pragma once
#include <string>
#include <unordered_map>

#include "content/ContentPaths.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"

namespace eng {
class Log;
}

namespace content {

// Hands out one texture and one sound per file of the asset folder. They read their file on first
// use, so the themes not on screen cost nothing at start-up. An empty name means "none" and gives
// null; a missing or broken file gives the engine's placeholder (with its one warning, at first use).
class AssetCache {
 public:
  AssetCache(const ContentPaths& paths, eng::Log& log);

  eng::TexturePtr Texture(const std::string& file);
  eng::AudioClipPtr Clip(const std::string& file);

 private:
  ContentPaths paths_;
  eng::Log& log_;
  // A scene asks for some 250 assets, most of them once: hashed look-ups, and room made up front.
  std::unordered_map<std::string, eng::TexturePtr> textures_;
  std::unordered_map<std::string, eng::AudioClipPtr> clips_;
};

}  // namespace content
