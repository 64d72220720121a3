/*
 * Refills each key's bucket lazily, from the time since its last call, so no timer is needed; full
 * buckets are swept out once the map grows large.
 */
#include "core/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace scores {

// A capacity below one token could never let a request through.
RateLimiter::RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(std::max(1.0, burst)) {}

int RateLimiter::Take(const std::string& key, Clock::time_point now) {
  if (perSecond_ <= 0) return 0;
  std::lock_guard lock(mutex_);
  if (buckets_.size() > 100000) Sweep(now);
  // A new key starts with a full bucket.
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    const double elapsed = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * perSecond_);
    b.at = now;
  }
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return 0;
  }
  // Rounds the wait up: with 0.25 tokens at 0.5 per second, 0.75 / 0.5 = 1.5 gives 2 seconds.
  return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond_)));
}

void RateLimiter::Sweep(Clock::time_point now) {
  // A bucket that would be full again carries no memory worth keeping.
  std::erase_if(buckets_, [&](const auto& kv) {
    const double elapsed = std::chrono::duration<double>(now - kv.second.at).count();
    return kv.second.tokens + elapsed * perSecond_ >= burst_;
  });
}

}  // namespace scores
