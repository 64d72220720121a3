/*
 * Keeps request counts and latency histograms in maps under one mutex and writes them out as
 * Prometheus text. Record creates a series on first use, so a route that was never called has no
 * lines, and the sorted maps keep the output order stable.
 */
#include "core/Metrics.h"

#include <sstream>

namespace scores {

void Metrics::Record(const std::string& method, const std::string& route, int status, double seconds) {
  std::lock_guard lock(mutex_);
  ++requests_[{method, route, status}];
  Histogram& h = latency_[{method, route}];
  for (size_t i = 0; i < kBuckets.size(); ++i) {
    // Buckets are cumulative, as the format wants: 0.03 s raises the 0.05 bucket and each larger
    // one.
    if (seconds <= kBuckets[i]) ++h.buckets[i];
  }
  ++h.count;
  h.sum += seconds;
}

std::string Metrics::Render(const std::string& extra) const {
  std::ostringstream out;
  // Held for the whole rendering, so a histogram's buckets, sum and count belong to the same
  // requests.
  std::lock_guard lock(mutex_);
  out << "# HELP hoplark_http_requests_total HTTP requests answered, by route and status.\n"
         "# TYPE hoplark_http_requests_total counter\n";
  for (const auto& [key, n] : requests_) {
    const auto& [method, route, status] = key;
    out << "hoplark_http_requests_total{method=\"" << method << "\",route=\"" << route << "\",status=\"" << status
        << "\"} " << n << '\n';
  }
  out << "# HELP hoplark_http_request_duration_seconds Time spent answering a request once it was read.\n"
         "# TYPE hoplark_http_request_duration_seconds histogram\n";
  for (const auto& [key, h] : latency_) {
    const std::string labels = "method=\"" + key.first + "\",route=\"" + key.second + "\"";
    for (size_t i = 0; i < kBuckets.size(); ++i) {
      out << "hoplark_http_request_duration_seconds_bucket{" << labels << ",le=\"" << kBuckets[i] << "\"} "
          << h.buckets[i] << '\n';
    }
    // Requests slower than the last bound, 5 s, show up only here, so this must equal the count.
    out << "hoplark_http_request_duration_seconds_bucket{" << labels << ",le=\"+Inf\"} " << h.count << '\n';
    out << "hoplark_http_request_duration_seconds_sum{" << labels << "} " << h.sum << '\n';
    out << "hoplark_http_request_duration_seconds_count{" << labels << "} " << h.count << '\n';
  }
  out << extra;
  return out.str();
}

}  // namespace scores
