#include "content/scene/AssetCache.h"

namespace content {

AssetCache::AssetCache(const ContentPaths& paths, eng::Log& log) : paths_(paths), log_(log) {
  textures_.reserve(128);
  clips_.reserve(128);
}

eng::TexturePtr AssetCache::Texture(const std::string& file) {
  if (file.empty()) return nullptr;
  auto it = textures_.find(file);
  if (it == textures_.end()) it = textures_.emplace(file, eng::Texture::LoadPng(paths_.Asset(file), log_)).first;
  return it->second;
}

eng::AudioClipPtr AssetCache::Clip(const std::string& file) {
  if (file.empty()) return nullptr;
  auto it = clips_.find(file);
  if (it == clips_.end()) it = clips_.emplace(file, eng::AudioClip::LoadWav(paths_.Asset(file), log_)).first;
  return it->second;
}

}  // namespace content
