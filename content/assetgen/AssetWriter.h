#pragma once
// Writes generated files into the output folder and remembers them for the manifest.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

class AssetWriter {
 public:
  explicit AssetWriter(std::filesystem::path folder);

  // Returns false (and reports on stderr) when the file cannot be written.
  bool write(const std::string& name, const std::vector<std::uint8_t>& bytes);

  // Writes manifest.json: {"files":[{"name":..,"size":..}, ...]} in writing order.
  bool writeManifest();

  bool failed() const { return failed_; }
  std::size_t fileCount() const { return entries_.size(); }

 private:
  struct Entry {
    std::string name;
    std::size_t size;
  };

  std::filesystem::path folder_;
  std::vector<Entry> entries_;
  bool failed_ = false;
};

}  // namespace assetgen
