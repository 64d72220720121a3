#pragma once
#include <string>

namespace content {

// Where the game's data files (palettes, themes, texts, settings) and generated assets live.
// HOPLARK_DATA_DIR / HOPLARK_ASSET_DIR in the environment override the build's own folders.
struct ContentPaths {
  std::string dataDir;
  std::string assetDir;

  static ContentPaths Default();
  std::string Data(const std::string& file) const { return dataDir + "/" + file; }
  std::string Asset(const std::string& file) const { return assetDir + "/" + file; }
};

}  // namespace content
