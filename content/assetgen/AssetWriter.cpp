/*
 * Writes byte buffers into one folder and keeps a name and size for each success. writeManifest
 * lists those entries and goes through write itself, so it has to come after the last asset.
 */
#include "AssetWriter.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>

namespace assetgen {

AssetWriter::AssetWriter(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool AssetWriter::write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path path = folder_ / name;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Tested after close, because buffered bytes may fail to reach the file until then. Empty input
  // also counts as a failure.
  if (!file || bytes.empty()) {
    std::cerr << "hoplark_assetgen: cannot write " << path.string() << '\n';
    failed_ = true;
    return false;
  }
  entries_.push_back({name, bytes.size()});
  return true;
}

bool AssetWriter::writeManifest() {
  nlohmann::json files = nlohmann::json::array();
  for (const Entry& e : entries_) files.push_back({{"name", e.name}, {"size", e.size}});
  const nlohmann::json manifest = {{"files", files}};
  const std::string text = manifest.dump(1) + "\n";
  return write("manifest.json", std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace assetgen
