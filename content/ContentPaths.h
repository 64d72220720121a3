#pragma once
#include <string>

namespace content {

// Where the game's data files (palettes, themes, texts, settings) and generated assets live.
// HOPLARK_DATA_DIR / HOPLARK_ASSET_DIR in the environment win; else an installed game's own
// folders next to its executable (<exe>/../share/hoplark/{data,assets}); else the build's folders,
// unless the build has none (a package): then the installed ones, present or not.
struct ContentPaths {
  std::string dataDir;
  std::string assetDir;

  static ContentPaths Default();
  // Default() with its inputs spelled out: the environment's values (null or empty: unset), the
  // executable's folder (empty: unknown) and the build's own folders.
  static ContentPaths Resolve(const char* dataEnv, const char* assetEnv, const std::string& executableDir,
                              const std::string& buildDataDir, const std::string& buildAssetDir);
  std::string Data(const std::string& file) const { return Join(dataDir, file); }
  std::string Asset(const std::string& file) const { return Join(assetDir, file); }

 private:
  // folder + "/" + file in one allocation (a scene asks for a few hundred paths). Here, so that
  // what reads content needs no more than this header.
  static std::string Join(const std::string& folder, const std::string& file) {
    std::string path;
    path.reserve(folder.size() + 1 + file.size());
    path += folder;
    path += '/';
    path += file;
    return path;
  }
};

}  // namespace content
