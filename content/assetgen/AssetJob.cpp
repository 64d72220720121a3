/*
 * Runs jobs on several threads, the caller's included, which take indices from a shared atomic
 * counter. Each job writes just the result and failure slots of its own index, so no lock is
 * needed, and the slots are merged after the join.
 */
#include "AssetJob.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace assetgen {

std::vector<GeneratedFile> runJobs(const std::vector<AssetJob>& jobs, unsigned threads,
                                   std::vector<std::string>& errors) {
  std::vector<std::vector<GeneratedFile>> results(jobs.size());
  std::vector<std::string> failures(jobs.size());
  std::atomic<std::size_t> nextJob{0};
  const auto work = [&] {
    for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
      try {
        results[i] = jobs[i]();
      } catch (const std::exception& e) {
        failures[i] = e.what();
      }
    }
  };
  // Three jobs with eight threads give 3; zero threads or no jobs give 1, the calling thread.
  const unsigned count = std::clamp(threads, 1U, static_cast<unsigned>(std::max<std::size_t>(jobs.size(), 1)));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < count; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();

  std::vector<GeneratedFile> files;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!failures[i].empty()) errors.push_back(failures[i]);
    for (GeneratedFile& f : results[i]) files.push_back(std::move(f));
  }
  return files;
}

}  // namespace assetgen
