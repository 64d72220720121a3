#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Db.h"

namespace scores {

// Connections shared by the request threads: each request borrows one for its statements.
// A broken connection is reconnected by the next borrower, so the pool outlives a database restart.
class DbPool {
 public:
  DbPool(std::string conninfo, size_t size);

  class Lease {
   public:
    Lease(DbPool& pool, std::unique_ptr<DbConnection> c) : pool_(&pool), conn_(std::move(c)) {}
    Lease(Lease&& o) noexcept = default;
    ~Lease();
    DbConnection& operator*() { return *conn_; }
    DbConnection* operator->() { return conn_.get(); }

   private:
    DbPool* pool_;
    std::unique_ptr<DbConnection> conn_;
  };

  // Waits for a free connection; connects it (throws DbUnavailable when that fails).
  Lease Acquire();

 private:
  void Release(std::unique_ptr<DbConnection> c);

  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<DbConnection>> idle_;
};

}  // namespace scores
