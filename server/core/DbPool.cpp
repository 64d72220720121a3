/*
 * Lends database connections out through a Lease whose destructor returns them. Acquire blocks
 * until Release signals a free one, then connects it with the lock already dropped, so a slow
 * connect holds up no other borrower.
 */
#include "core/DbPool.h"

namespace scores {

DbPool::DbPool(std::string conninfo, size_t size) {
  for (size_t i = 0; i < size; ++i) idle_.push_back(std::make_unique<DbConnection>(conninfo));
}

DbPool::Lease::~Lease() {
  if (conn_) pool_->Release(std::move(conn_));
}

DbPool::Lease DbPool::Acquire() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return !idle_.empty(); });
  std::unique_ptr<DbConnection> c = std::move(idle_.back());
  idle_.pop_back();
  lock.unlock();
  // The lease owns the connection before Ensure runs, so a failed connect still puts it back in
  // the pool.
  Lease lease(*this, std::move(c));
  lease->Ensure();
  return lease;
}

void DbPool::Release(std::unique_ptr<DbConnection> c) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(c));
  }
  freed_.notify_one();
}

}  // namespace scores
