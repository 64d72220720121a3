// hoplark_assetgen OUTPUT_DIR
// Writes the game's procedural textures, sprites and sounds, then manifest.json.
// Deterministic: the same build writes the same bytes on every run, whatever the
// number of threads.

#include "AppIcon.h"
#include "AssetJob.h"
#include "AssetWriter.h"
#include "Sounds.h"
#include "Sprites.h"
#include "ThemeTextures.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>

namespace {

// The build machine is shared; a handful of threads is plenty.
constexpr unsigned kMaxThreads = 6;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: hoplark_assetgen OUTPUT_DIR\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error || !std::filesystem::is_directory(out)) {
    std::cerr << "hoplark_assetgen: cannot create " << out.string() << ": " << error.message() << '\n';
    return 1;
  }

  std::vector<assetgen::AssetJob> jobs;
  assetgen::addThemeTextureJobs(jobs);
  assetgen::addSpriteJobs(jobs);
  assetgen::addSoundJobs(jobs);
  assetgen::addAppIconJobs(jobs);

  std::vector<std::string> errors;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, kMaxThreads);
  const std::vector<assetgen::GeneratedFile> files = assetgen::runJobs(jobs, threads, errors);
  for (const std::string& e : errors) std::cerr << "hoplark_assetgen: " << e << '\n';

  assetgen::AssetWriter writer(out);
  for (const assetgen::GeneratedFile& f : files) writer.write(f.name, f.bytes);
  writer.writeManifest();
  if (writer.failed() || !errors.empty()) return 1;
  std::cout << "hoplark_assetgen: wrote " << writer.fileCount() << " files to " << out.string() << '\n';
  return 0;
}
