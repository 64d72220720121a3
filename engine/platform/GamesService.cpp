#include "engine/platform/GamesService.h"

#include <atomic>
#include <ctime>

namespace eng {

namespace {

// Wraps a main-thread handler so that the client may call it from anywhere, even twice: the first
// answer is posted to the queue, later ones are dropped. The queue is shared, so a client thread
// that answers after the engine is gone only fills an orphaned queue.
template <class... Args>
std::function<void(Args...)> Relay(const std::shared_ptr<MainThreadQueue>& queue,
                                   std::function<void(Args...)> handler) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [queue, answered, handler = std::move(handler)](Args... args) {
    if (answered->exchange(true)) return;
    if (!handler) return;
    queue->Post([handler, args...]() { handler(args...); });
  };
}

}  // namespace

std::string FormatDateTime(std::chrono::system_clock::time_point date) {
  const std::time_t t = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  if (!localtime_r(&t, &local)) return "";
  char buffer[32];
  const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(buffer, n);
}

GamesService::GamesService(std::shared_ptr<MainThreadQueue> answers) : answers_(std::move(answers)) {}

void GamesService::Activate() {
  if (client_) client_->Activate();
}

void GamesService::Authenticate(SuccessAnswer answer) {
  SuccessAnswer relay = Relay(answers_, std::move(answer));
  if (client_) client_->Authenticate(std::move(relay));
  else relay(false);
}

void GamesService::ReportScore(int64_t score, const std::string& leaderboardId, SuccessAnswer answer) {
  SuccessAnswer relay = Relay(answers_, std::move(answer));
  if (client_) client_->ReportScore(score, leaderboardId, std::move(relay));
  else relay(false);
}

void GamesService::LoadScores(const std::string& leaderboardId, ScoresAnswer answer) {
  ScoresAnswer relay = Relay(answers_, std::move(answer));
  if (client_) client_->LoadScores(leaderboardId, std::move(relay));
  else relay({});
}

void GamesService::LoadReplay(const std::string& run, std::function<void(std::string bytes)> answer) {
  std::function<void(std::string)> relay = Relay(answers_, std::move(answer));
  if (client_) client_->LoadReplay(run, std::move(relay));
  else relay({});
}

void GamesService::ShowLeaderboardUI() {
  if (client_) client_->ShowLeaderboardUI();
}

}  // namespace eng
