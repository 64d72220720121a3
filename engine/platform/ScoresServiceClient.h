#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/platform/DesktopGamesService.h"
#include "engine/platform/GamesServiceClient.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/ScoresOutbox.h"

namespace eng {

class Log;
class PreferencesStore;

// How the game reaches the shared score service.
struct ScoresServiceConfig {
  std::string url;              // the service's base address, e.g. "https://scores.example.org"
  bool allowPlainHttp = false;  // plain http:// to another machine (a LAN party); off by default
  std::string playerName;       // the name on the shared board (a valid one: CheckPlayerName)
  std::string localName;        // the player's name on the local board; empty: playerName
  std::string scoresPath;       // the local board and the outbox (":memory:" for none that lasts)
  // The preferences store, where the sign-in is kept (main thread only; may be null for a while).
  std::function<PreferencesStore*()> prefs;
  // Where the client hands its own main-thread work (storing the sign-in, the local fallback).
  std::shared_ptr<MainThreadQueue> mainThread;
  // The replay file's bytes of the run so far claiming a score (Device::RunReplay); called on the
  // main thread when a score is reported. Without it, or when it gives nothing, the score stays
  // on the local board.
  std::function<std::string(int64_t score)> replayOf;
  // Told the service's id of the player, at start-up and after the first sign-in (main thread);
  // the game mixes it into the round's random source (Engine::SetPlayerId).
  std::function<void(const std::string& playerId)> playerIdKnown;
  // The id the round being reported ran under (Engine::playerId); main thread. A round that began
  // before the sign-in (or under an id the service no longer knows) stays on the local board.
  std::function<std::string()> roundPlayer;
  double firstRetrySeconds = 2.0;  // wait after the first failed delivery; doubles each time
  double maxRetrySeconds = 600.0;
  long requestSeconds = 20;  // longest wait for one answer
};

// The games service of the shared score board (`hoplark-scores`, see DESIGN.md), over HTTP on a
// thread of its own, so that a slow or dead service never holds up a frame. The local board
// (the DesktopGamesService this extends) has every score at once and is what the screen falls
// back to offline.
// A report carries the round's replay and goes into an outbox in the local scores database
// first; it is sent from there, retried with backoff across launches, and removed once the
// service has decided it (a resend after an unknown outcome is the same run to the service).
// Sign-in registers once; the token lives in the preferences store, never in a log or dump.
class ScoresServiceClient : public DesktopGamesService {
 public:
  ScoresServiceClient(ScoresServiceConfig config, Log& log);
  ~ScoresServiceClient() override;  // gives up on requests under way; the outbox keeps the rest
  ScoresServiceClient(const ScoresServiceClient&) = delete;
  ScoresServiceClient& operator=(const ScoresServiceClient&) = delete;

  void Activate() override;
  void Authenticate(SuccessAnswer answer) override;
  // The local board takes the score at once (that is the answer); with a replay and a sign-in,
  // the report also goes to the shared board.
  void ReportScore(int64_t score, const std::string& leaderboardId, SuccessAnswer answer) override;
  // The shared board's top entries and, when lower, the player's own row with its rank, plus the
  // player's runs still being verified; the local board when the service cannot be reached.
  void LoadScores(const std::string& leaderboardId, ScoresAnswer answer) override;
  bool Offline() const override { return offline_.load(); }
  // Idle: no job waiting or running, and no report due while signed in. A report that failed and
  // waits for its next try does not count: a dead service never holds this up.
  bool WaitIdle(std::chrono::milliseconds limit) override;
  // Downloads the replay of a listed run; empty when it cannot be had.
  void LoadReplay(const std::string& run, std::function<void(std::string bytes)> answer) override;

  // The service's id of the signed-in player; empty before the first sign-in. Main thread.
  std::string playerId() const;
  // Reports waiting or being verified (for the state dump and tests); main thread.
  std::vector<ScoresOutbox::Item> Outbox() { return mainOutbox_.All(); }

  // Keys in the preferences store.
  static constexpr const char* kPlayerKey = "ScoresPlayer";
  static constexpr const char* kTokenKey = "SecretScoresToken";
  // The name the service was last given (at the sign-in or since): another setting is sent to it.
  static constexpr const char* kNameSentKey = "ScoresNameSent";
  // The service that issued the token: the token is sent to that host only.
  static constexpr const char* kTokenServiceKey = "ScoresTokenService";

 private:
  using Job = std::function<void()>;
  void Post(Job job);
  void Run();
  void Deliver();                        // worker: sends what the outbox holds that is due
  void Register(SuccessAnswer answer);   // worker
  void Rename(const std::string& name);  // worker: PATCH /v1/players/me
  // Worker, on a 401: the service no longer knows the token; signs in anew, once a launch.
  // False when that was done already.
  bool SignInAgain();
  void LoadBoard(const std::string& leaderboardId, ScoresAnswer answer);  // worker
  void FallBackToLocal(const std::string& leaderboardId, ScoresAnswer answer);
  void ToMain(std::function<void()> task);
  void LogOnMain(bool warning, std::string text);
  int64_t Now() const;
  std::string Token() const;

  ScoresServiceConfig config_;
  Log& log_;
  std::string outboxPath_;
  ScoresOutbox mainOutbox_;     // main thread: reports go in here at once
  ScoresOutbox workerOutbox_;   // the worker's own connection
  bool begun_ = false;          // Activate ran
  bool usable_ = false;         // the address may be used
  bool signedInAgain_ = false;  // worker: a 401 made this launch sign in anew once already
  std::atomic<bool> offline_{false};
  std::atomic<bool> cancel_{false};

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable wake_;
  std::condition_variable idle_;  // the worker finished a piece of work
  bool busy_ = false;             // the worker runs a job or a delivery
  std::deque<Job> jobs_;
  bool stop_ = false;
  bool deliverSoon_ = false;
  std::string token_;
  std::string player_;
  std::string nameSent_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::thread worker_;
};

}  // namespace eng
