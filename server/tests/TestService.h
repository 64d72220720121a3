#pragma once
#include <httplib.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace scores::test {

// The throwaway cluster the ctest fixture started (its state folder is named by the file in
// HOPLARK_SCORES_RECORD): an admin connection string and its socket folder.
std::string ClusterState();
std::string ClusterConninfo(const std::string& dbname);

// A fresh database of its own on that cluster, schema applied, dropped again at the end.
class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  const std::string& conninfo() const { return conninfo_; }

 private:
  std::string name_;
  std::string conninfo_;
};

// A child process of hoplark-scores (serve or verify). It is stopped when this object goes, and
// dies with the test program if that crashes.
class ScoresProcess {
 public:
  ScoresProcess(const std::string& command, const std::string& conninfo, std::vector<std::string> extra = {});
  ~ScoresProcess();
  ScoresProcess(const ScoresProcess&) = delete;
  ScoresProcess& operator=(const ScoresProcess&) = delete;
  // Serve only: waits for the bound port; false when the server exited first.
  bool WaitListening();
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void Kill(int signal);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string portFile_;
  int port_ = 0;
};

struct Player {
  std::string id, token;
};
// POST /v1/players; fails the test on any answer but 201.
Player Register(httplib::Client& http, const std::string& name);
std::string SubmitBody(const std::string& leaderboard, long long score, const std::string& replay);
httplib::Headers Bearer(const std::string& token);

}  // namespace scores::test
