#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scores {

// Token buckets per key (a player or an address): `perSecond` refill, `burst` capacity. Each front
// end keeps its own, so behind N front ends a key gets up to N times the rate: a bound against
// floods, not an exact quota. perSecond <= 0 turns the limit off.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(double perSecond, double burst);

  // 0 when the request may go ahead (and takes a token), else the whole seconds until it may.
  int Take(const std::string& key, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  void Sweep(Clock::time_point now);

  double perSecond_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace scores
