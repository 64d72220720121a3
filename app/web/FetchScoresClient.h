#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/DesktopGamesService.h"
#include "engine/platform/ScoresOutbox.h"

namespace eng {
class Log;
class PreferencesStore;
}  // namespace eng

namespace app::web {

// One request to the score service, and its answer.
struct ServiceRequest {
  std::string method = "GET";
  std::string url;
  std::string body;    // JSON, sent when not empty
  std::string bearer;  // the token for the Authorization header; empty: none
  int timeoutSeconds = 20;
};
struct ServiceAnswer {
  int status = 0;  // 0: no answer (offline, refused, timed out)
  std::string body;
  int retryAfter = 0;  // seconds, from a Retry-After header
  std::string error;   // why there is no answer
};
// Starts a request and answers it later, on the main thread between frames (the browser's
// fetch), never inside the call.
using ServiceTransport = std::function<void(ServiceRequest, std::function<void(ServiceAnswer)>)>;

struct FetchScoresConfig {
  // The service named for this launch (the page's address), kept as the setting; "off" forgets
  // it. Empty: the setting, if any (eng::ScoresSettings).
  std::string server;
  bool allowPlainHttp = false;        // plain http:// to another machine (a LAN party)
  std::string playerName = "Player";  // the name when the setting holds none
  // The name asked for this launch (the page's address), kept as the setting; the service is told
  // of a changed name. None: the setting, if any.
  std::optional<std::string> name;
  std::string scoresPath;  // the local board and the outbox (":memory:" for none that lasts)
  // The preferences store, where the service and the sign-in are kept (open by Activate).
  std::function<eng::PreferencesStore*()> prefs;
  // The replay file's bytes of the run so far claiming a score (Device::RunReplay).
  std::function<std::string(int64_t score)> replayOf;
  // Told the service's id of the player, at start-up and after the first sign-in.
  std::function<void(const std::string& playerId)> playerIdKnown;
  // The id the round being reported ran under (Engine::playerId). A round that began before the
  // sign-in stays on the local board: its replay is not bound to the player.
  std::function<std::string()> roundPlayer;
  std::function<int64_t()> now;    // seconds since 1970; the system clock when not set
  double firstRetrySeconds = 2.0;  // wait after the first failed delivery; doubles each time
  double maxRetrySeconds = 600.0;
};

// The games service of the browser build: the shared score board over the browser's fetch, with
// the local board (the DesktopGamesService this extends) beside it, which has every score at once
// and is what the screen shows when the service cannot be reached. Everything runs on the main
// thread: requests are answered between frames and every answer to the game still goes through
// the main-thread queue, so a slow or dead service never holds up a frame.
// As on the desktop: sign-in registers once and keeps the token in the preferences store (never
// in a log or dump); a report carries the round's replay and waits in the outbox of the local
// scores database, sent with backoff across reloads and kept until the service decided it.
// The token belongs to the service that issued it: naming another service forgets the sign-in.
class FetchScoresClient : public eng::DesktopGamesService {
 public:
  FetchScoresClient(FetchScoresConfig config, ServiceTransport transport, eng::Log& log);
  ~FetchScoresClient() override;  // answers still under way then find nobody
  FetchScoresClient(const FetchScoresClient&) = delete;
  FetchScoresClient& operator=(const FetchScoresClient&) = delete;

  void Activate() override;
  void Authenticate(eng::SuccessAnswer answer) override;
  void ReportScore(int64_t score, const std::string& leaderboardId, eng::SuccessAnswer answer) override;
  void LoadScores(const std::string& leaderboardId, eng::ScoresAnswer answer) override;
  bool Offline() const override { return offline_; }
  void LoadReplay(const std::string& run, std::function<void(std::string bytes)> answer) override;

  // Once a frame: sends the reports whose next try has come.
  void Poll();

  // The service in use; empty when the board is local only.
  const std::string& server() const { return server_; }
  // The service's id of the signed-in player; empty before the first sign-in.
  const std::string& playerId() const { return player_; }
  // Reports waiting or being verified (replay bytes left out).
  std::vector<eng::ScoresOutbox::Item> Outbox() { return outbox_.All(); }

 private:
  struct BoardLoad;
  int64_t Now() const;
  void Send(ServiceRequest request, std::function<void(ServiceAnswer)> then);
  void Register();
  void Rename();
  void SignedIn(bool ok);
  void Deliver();
  void ShowTop(std::shared_ptr<BoardLoad> load, ServiceAnswer answer);
  void ShowOwnRow(std::shared_ptr<BoardLoad> load, ServiceAnswer answer);
  void CheckRuns(std::shared_ptr<BoardLoad> load);
  void Finish(std::shared_ptr<BoardLoad> load);
  void FallBackToLocal(const std::string& leaderboardId, eng::ScoresAnswer answer);

  FetchScoresConfig config_;
  ServiceTransport transport_;
  eng::Log& log_;
  eng::ScoresOutbox outbox_;
  std::string server_;
  std::string name_;      // the player's name on the board
  std::string nameSent_;  // the name the service was last told
  bool renaming_ = false;
  std::string player_, token_;
  bool begun_ = false;
  bool usable_ = false;  // a service is named and its address may be used
  bool offline_ = false;
  bool registering_ = false;
  bool signedInAgain_ = false;               // a 401 made this launch sign in anew once already
  std::vector<eng::SuccessAnswer> waiting_;  // sign-in answers while registering
  bool sending_ = false;                     // a report is on its way
  std::optional<int64_t> nextTry_;           // when an undelivered report is due
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app::web
