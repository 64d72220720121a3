#pragma once
#include <map>
#include <string>

#include "content/ContentPaths.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"

namespace eng {
class Log;
}

namespace content {

// Loads each texture and sound of the asset folder once. An empty name means "none" and gives null;
// a missing or broken file gives the engine's placeholder (with its one warning).
class AssetCache {
 public:
  AssetCache(const ContentPaths& paths, eng::Log& log) : paths_(paths), log_(log) {}

  eng::TexturePtr Texture(const std::string& file);
  eng::AudioClipPtr Clip(const std::string& file);

 private:
  ContentPaths paths_;
  eng::Log& log_;
  std::map<std::string, eng::TexturePtr> textures_;
  std::map<std::string, eng::AudioClipPtr> clips_;
};

}  // namespace content
