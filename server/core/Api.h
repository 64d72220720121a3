#pragma once
#include <httplib.h>

#include <cstddef>
#include <string>

#include "core/Cors.h"
#include "core/DbPool.h"
#include "core/Metrics.h"
#include "core/RateLimiter.h"

namespace scores {

struct ApiSettings {
  size_t maxBody = 256 * 1024;
  double addressRate = 50, addressBurst = 200;  // every request, per client address
  double signupRate = 1, signupBurst = 20;      // POST /v1/players, per client address
  double submitRate = 1, submitBurst = 10;      // POST /v1/runs, per player
  bool trustProxy = false;  // take the client address from X-Forwarded-For (behind our own balancer)
  CorsPolicy cors;          // the web pages that may call the API from a browser (none by default)
};

// The JSON API over HTTP. Holds no state but rate buckets and metrics: any number of front ends
// can serve one database.
class Api {
 public:
  // `reads` serves the lists (top, around): a read replica, or `pool` itself.
  Api(DbPool& pool, DbPool& reads, ApiSettings settings);
  void Mount(httplib::Server& server);
  Metrics& metrics() { return metrics_; }

 private:
  struct Call;
  using Handler = void (Api::*)(Call&);
  void Route(httplib::Server& server, const char* method, const char* pattern, const char* route, Handler h);

  void AddPlayer(Call& c);
  void RenamePlayer(Call& c);
  void SubmitRun(Call& c);
  void GetRun(Call& c);
  void GetReplay(Call& c);
  void Top(Call& c);
  void Around(Call& c);
  void Health(Call& c);
  void MetricsText(Call& c);

  std::string ClientAddress(const httplib::Request& req) const;

  DbPool& pool_;
  DbPool& reads_;
  ApiSettings settings_;
  Metrics metrics_;
  RateLimiter perAddress_;
  RateLimiter signups_;
  RateLimiter submissions_;
};

}  // namespace scores
