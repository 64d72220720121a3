#pragma once
#include <memory>

#include "engine/platform/GamesServiceClient.h"
#include "engine/platform/MainThreadQueue.h"

namespace eng {

// The games service as game code uses it: the client's five operations, with every answer handed
// over to the main thread and delivered between frames, at most once per call. Without a client
// each call answers a failure (or an empty list) the same way.
class GamesService {
 public:
  explicit GamesService(std::shared_ptr<MainThreadQueue> answers);

  // Installs the platform's client (null: none). Shared, since a client's own threads may hold it.
  void SetClient(std::shared_ptr<GamesServiceClient> client) { client_ = std::move(client); }
  GamesServiceClient* client() const { return client_.get(); }

  void Activate();
  void Authenticate(SuccessAnswer answer);
  void ReportScore(int64_t score, const std::string& leaderboardId, SuccessAnswer answer);
  void LoadScores(const std::string& leaderboardId, ScoresAnswer answer);
  void ShowLeaderboardUI();
  // See GamesServiceClient::ScoresLost; false without a client.
  bool ScoresLost() const { return client_ && client_->ScoresLost(); }
  // See GamesServiceClient::Offline; true without a client.
  bool Offline() const { return !client_ || client_->Offline(); }
  // A listed run's replay file, answered between frames; empty when there is none.
  void LoadReplay(const std::string& run, std::function<void(std::string bytes)> answer);

 private:
  std::shared_ptr<MainThreadQueue> answers_;
  std::shared_ptr<GamesServiceClient> client_;
};

}  // namespace eng
