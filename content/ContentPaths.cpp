#include "content/ContentPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/platform/ExecutableDir.h"

namespace content {
namespace {

// A folder counts as the game's when it holds the file every run reads first, so an empty or
// half-made folder does not hide the next candidate.
bool Holds(const std::string& folder, const char* file) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(folder) / file, error);
}

}  // namespace

ContentPaths ContentPaths::Resolve(const char* dataEnv, const char* assetEnv, const std::string& executableDir,
                                   const std::string& buildDataDir, const std::string& buildAssetDir) {
  ContentPaths paths{buildDataDir, buildAssetDir};
  if (!executableDir.empty()) {
    // A build without the build tree's folders (a package) has only its installed ones.
    const std::string installed = executableDir + "/../share/hoplark";
    if (buildDataDir.empty() || Holds(installed + "/data", "settings.json")) paths.dataDir = installed + "/data";
    if (buildAssetDir.empty() || Holds(installed + "/assets", "manifest.json")) paths.assetDir = installed + "/assets";
  }
  if (dataEnv && *dataEnv) paths.dataDir = dataEnv;
  if (assetEnv && *assetEnv) paths.assetDir = assetEnv;
  return paths;
}

ContentPaths ContentPaths::Default() {
  // Builds made to be installed carry no build-tree paths (HOPLARK_BUILD_TREE_PATHS=OFF).
#ifdef HOPLARK_DATA_DIR
  const std::string buildData = HOPLARK_DATA_DIR, buildAssets = HOPLARK_ASSET_DIR;
#else
  const std::string buildData, buildAssets;
#endif
  return Resolve(std::getenv("HOPLARK_DATA_DIR"), std::getenv("HOPLARK_ASSET_DIR"), eng::ExecutableDir(), buildData,
                 buildAssets);
}

}  // namespace content
