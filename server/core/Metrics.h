#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace scores {

// Request counts and latency histograms of this front end, in the Prometheus text format.
// Routes are the patterns ("/v1/runs/{run}"), never raw paths, so the series stay few.
class Metrics {
 public:
  void Record(const std::string& method, const std::string& route, int status, double seconds);
  // The text for GET /metrics; `extra` (the queue and run gauges read from the database) is appended.
  std::string Render(const std::string& extra) const;

  static constexpr std::array<double, 12> kBuckets = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05,
                                                      0.1,   0.2,   0.5,   1.0,  2.0,  5.0};

 private:
  struct Histogram {
    std::array<uint64_t, kBuckets.size()> buckets{};
    uint64_t count = 0;
    double sum = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::tuple<std::string, std::string, int>, uint64_t> requests_;
  std::map<std::pair<std::string, std::string>, Histogram> latency_;
};

}  // namespace scores
