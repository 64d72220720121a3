/*
 * Loads textures and clips on demand and keeps each under its file name.
 */
#include "content/scene/AssetCache.h"

namespace content {

AssetCache::AssetCache(const ContentPaths& paths, eng::Log& log) : paths_(paths), log_(log) {
  textures_.reserve(128);
  clips_.reserve(128);
}

eng::TexturePtr AssetCache::Texture(const std::string& file) {
  if (file.empty()) return nullptr;
  auto [it, added] = textures_.try_emplace(file);
  // Whatever the load returns stays in the entry, so later calls for that name do not read the
  // file again.
  if (added) it->second = eng::Texture::LoadPng(paths_.Asset(file), log_);
  return it->second;
}

eng::AudioClipPtr AssetCache::Clip(const std::string& file) {
  if (file.empty()) return nullptr;
  auto [it, added] = clips_.try_emplace(file);
  if (added) it->second = eng::AudioClip::LoadWav(paths_.Asset(file), log_);
  return it->second;
}

}  // namespace content
