#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// One entry of a leaderboard as a games service gives it.
struct LeaderboardScore {
  std::string playerId;        // the player's identifier (the local user name on the desktop)
  std::string formattedValue;  // the score as the service writes it
  int64_t value = 0;
  std::chrono::system_clock::time_point date;  // when the score was made
  bool isLocalPlayer = false;                  // the signed-in player's own entry
  int64_t rank = 0;                            // place on the board; 0: its place in the list
  bool pending = false;                        // a run the service is still verifying
  std::string run;                             // the service's id of the run, for watching it
};

using SuccessAnswer = std::function<void(bool ok)>;
using ScoresAnswer = std::function<void(std::vector<LeaderboardScore> scores)>;

// What a platform's games-service client implements: the five operations the game needs.
// Answers may come at any later time, on any thread, or never; a client may also answer inside
// the call. Game code does not call a client directly but through GamesService, which hands every
// answer to the main thread.
class GamesServiceClient {
 public:
  virtual ~GamesServiceClient() = default;
  // Makes the client serve the calls below.
  virtual void Activate() = 0;
  // Signs the local player in; answers whether that worked.
  virtual void Authenticate(SuccessAnswer answer) = 0;
  // Reports a score (64-bit on the service) to one leaderboard; answers whether it was taken.
  virtual void ReportScore(int64_t score, const std::string& leaderboardId, SuccessAnswer answer) = 0;
  // Loads the scores of one leaderboard, best first.
  virtual void LoadScores(const std::string& leaderboardId, ScoresAnswer answer) = 0;
  // Shows the service's own leaderboard screen over the game.
  virtual void ShowLeaderboardUI() = 0;
  // True once the client's own record of scores was found damaged and started afresh: the game
  // reports its stored best again. Main thread; most clients never lose scores.
  virtual bool ScoresLost() const { return false; }
  // True when the last answer came from the local board because the shared one could not be
  // reached. Any thread.
  virtual bool Offline() const { return false; }
  // Downloads the replay file of a listed run (see LeaderboardScore::run); empty when there is none.
  virtual void LoadReplay(const std::string& run, std::function<void(std::string bytes)> answer) {
    (void)run;
    if (answer) answer({});
  }
  // Blocks the calling thread until the client has nothing under way (a sign-in, reports due to be
  // sent), or `limit` has passed; true when it is idle. Its answers still wait in the main-thread
  // queue. Only a host calls it, where holding up the main thread is fine: before a headless run's
  // first round and when the game closes.
  virtual bool WaitIdle(std::chrono::milliseconds limit) {
    (void)limit;
    return true;
  }
};

// The date in the default date-and-time text form, "2026-12-24 17:05:09", in local time.
std::string FormatDateTime(std::chrono::system_clock::time_point date);

}  // namespace eng
