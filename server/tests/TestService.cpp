/*
 * Gives a server test a database of its own on the shared throwaway cluster and a real server
 * process that talks to it. An environment variable names a record file, whose first line is the
 * cluster's folder; connection strings and port files are built from that folder. A test makes a
 * TestDatabase, passes its conninfo to a ScoresProcess, and calls WaitListening before it uses the
 * port or url. The helpers at the end build the HTTP requests for that server.
 */
#include "TestService.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/Base64.h"
#include "core/Db.h"
#include "core/Migrations.h"

namespace scores::test {

std::string ClusterState() {
  const char* record = std::getenv("HOPLARK_SCORES_RECORD");
  if (!record) throw std::runtime_error("HOPLARK_SCORES_RECORD is not set: run these tests through ctest");
  std::ifstream in(record);
  std::string state;
  std::getline(in, state);
  if (state.empty()) throw std::runtime_error("no running test cluster recorded in " + std::string(record));
  return state;
}

std::string ClusterConninfo(const std::string& dbname) {
  return "host=" + ClusterState() + "/run port=5432 user=hoplark dbname=" + dbname;
}

TestDatabase::TestDatabase() {
  static std::atomic<int> counter{0};
  // The process id separates test programs that run side by side, the counter separates databases
  // within one program, and the clock part separates a run from the leftovers of an earlier
  // process with the same id.
  name_ = "t_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
  DbConnection admin(ClusterConninfo("postgres"));
  // The name is ours, digits and underscores: no outside text reaches this statement.
  admin.Exec("CREATE DATABASE " + name_);
  conninfo_ = ClusterConninfo(name_);
  DbConnection db(conninfo_);
  ApplyMigrations(db);
}

TestDatabase::~TestDatabase() {
  try {
    DbConnection admin(ClusterConninfo("postgres"));
    // FORCE ends sessions still open on the database, such as those of a server that has not
    // stopped yet; with them the plain drop would be refused.
    admin.Exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (const std::exception&) {
    // The fixture's stop step removes the whole cluster anyway.
  }
}

ScoresProcess::ScoresProcess(const std::string& command, const std::string& conninfo, std::vector<std::string> extra) {
  std::vector<std::string> args = {HOPLARK_SCORES_BINARY, command, "--db", conninfo};
  if (command == "serve") {
    static std::atomic<int> counter{0};
    portFile_ = ClusterState() + "/port-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // A file left under the same name would make WaitListening report an old port.
    std::remove(portFile_.c_str());
    for (const char* a : {"--port", "0", "--port-file"}) args.push_back(a);
    args.push_back(portFile_);
  }
  for (std::string& e : extra) args.push_back(std::move(e));
  pid_ = fork();
  if (pid_ == 0) {
    // This setting survives execv, so the kernel still kills the new program when its parent dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and stream buffers copied from
    // the test program, which would otherwise run or be written twice.
    _exit(127);
  }
}

ScoresProcess::~ScoresProcess() {
  Kill(SIGTERM);
  if (!portFile_.empty()) std::remove(portFile_.c_str());
}

// Sends the signal, then polls for 200 x 25 ms, about 5 seconds, before it resorts to SIGKILL and
// a blocking wait. Once the child is reaped pid_ is -1, so a second call, or the destructor after
// an explicit Kill, does nothing and cannot signal a reused process id.
void ScoresProcess::Kill(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// Reopens the port file on every pass until it holds a positive number, for about 30 seconds (600
// x 50 ms). It also returns false when that time runs out with the server still running.
bool ScoresProcess::WaitListening() {
  for (int i = 0; i < 600; ++i) {
    std::ifstream in(portFile_);
    if (in >> port_ && port_ > 0) return true;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

Player Register(httplib::Client& http, const std::string& name) {
  const auto res = http.Post("/v1/players", nlohmann::json{{"name", name}}.dump(), "application/json");
  EXPECT_TRUE(res);
  // EXPECT lets the function go on after a failure, so this return is what prevents reading an
  // absent response.
  if (!res) return {};
  EXPECT_EQ(res->status, 201) << res->body;
  const auto body = nlohmann::json::parse(res->body);
  return {body.at("player").get<std::string>(), body.at("token").get<std::string>()};
}

std::string SubmitBody(const std::string& leaderboard, long long score, const std::string& replay) {
  // The replay is raw bytes, and dump() throws on strings that are not valid UTF-8, hence the
  // Base64.
  return nlohmann::json{{"leaderboard", leaderboard}, {"score", score}, {"replay", Base64Encode(replay)}}.dump();
}

httplib::Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

}  // namespace scores::test
