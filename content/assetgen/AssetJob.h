#pragma once
// A unit of generation work: makes one or more finished files in memory. Jobs share
// nothing, so they may run on several threads; the files are written afterwards in
// job order, which keeps the output and the manifest identical from run to run.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct GeneratedFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

using AssetJob = std::function<std::vector<GeneratedFile>()>;

// Runs every job on up to `threads` threads and returns the files in job order.
// A job that throws contributes no files; its message goes to `errors`.
std::vector<GeneratedFile> runJobs(const std::vector<AssetJob>& jobs, unsigned threads,
                                   std::vector<std::string>& errors);

}  // namespace assetgen
