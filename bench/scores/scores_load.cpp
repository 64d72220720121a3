// Load on a running score service from many simulated players: top-10 reads or run submissions,
// paced to a target rate (or as fast as the connections go), with the latency spread measured.
//   scores_load --url http://127.0.0.1:8470 --mode top|submit [--players 1000] [--connections 64]
//               [--seconds 10] [--rate 5000] [--replay FILE] [--real-rounds LANDINGS] [--workers N]
// Submissions carry distinct replays. With --real-rounds, each simulated player's replays are real
// rounds of the game (perfect landings, LANDINGS of them, then a miss: 64 make a minute), recorded
// in-process under that player's id before the clock starts, enough that no player sends one twice;
// the verifiers then play every one back and rank it. Otherwise: the given file with a counter
// appended, or filler bytes, which the verifiers reject.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/Autoplayer.h"
#include "app/GameSession.h"
#include "app/ReplayBinary.h"
#include "app/ReplayRecorder.h"
#include "app/RoundWatcher.h"
#include "core/Base64.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string host = "127.0.0.1";
  int port = 8470;
  std::string mode = "top";
  int players = 1000, connections = 64;
  double seconds = 10, rate = 0;
  std::string replayFile;
  int realRounds = 0;  // landings per recorded round; 0: no recorded rounds
  int workers = 6;     // processes recording them
};

struct Recorded {
  std::string bytes;
  int64_t score = 0;
};

// One round of perfect landings (then a miss) recorded under `player`, as the headless game's
// --player/--record would: the game's own code, nothing shown.
Recorded RecordRound(const std::string& player, uint64_t seed, int landings) {
  app::SessionOptions so;
  so.seed = seed;
  so.showsNothing = true;
  so.configure = [&](eng::Engine& e) { e.SetPlayerId(player); };
  app::GameSession session(so);
  eng::Engine& engine = session.engine();
  app::Autoplayer autoplayer(app::AutoplayMode::Perfect, landings, seed);
  app::RoundWatcher rounds;
  for (int frame = 0; frame < 60 * 60 * 30 && rounds.roundsEnded() == 0; ++frame) {
    engine.input().BeginFrame();
    autoplayer.Apply(engine);
    engine.Frame(1.0f / 60.0f);
    app::RoundResult result;
    rounds.Update(result);
  }
  const app::Replay best = session.recorder()->BestRound();
  return {app::EncodeReplayBinary(best), best.claimedScore};
}

// `each` rounds per player, recorded by `workers` processes (the game's state is process-wide,
// so one recording at a time per process). Entry p * each + k is player p's k-th.
bool RecordRounds(const std::vector<std::string>& players, int each, int landings, int workers,
                  std::vector<Recorded>& out) {
  const size_t total = players.size() * static_cast<size_t>(each);
  char dir[] = "/tmp/scores-load.XXXXXX";
  if (!mkdtemp(dir)) return false;
  std::vector<pid_t> children;
  for (int w = 0; w < workers; ++w) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      std::ofstream file(std::string(dir) + "/" + std::to_string(w), std::ios::binary);
      for (size_t i = static_cast<size_t>(w); i < total; i += static_cast<size_t>(workers)) {
        const std::string& player = players[i / static_cast<size_t>(each)];
        const Recorded r = RecordRound(player, 1000003ULL * (i + 1), landings);
        const uint64_t size = r.bytes.size();
        file.write(reinterpret_cast<const char*>(&r.score), sizeof r.score);
        file.write(reinterpret_cast<const char*>(&size), sizeof size);
        file << r.bytes;
      }
      file.close();
      _exit(file ? 0 : 1);
    }
    children.push_back(pid);
  }
  bool ok = true;
  for (const pid_t pid : children) {
    int status = 0;
    ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  out.assign(total, {});
  for (int w = 0; w < workers && ok; ++w) {
    const std::string name = std::string(dir) + "/" + std::to_string(w);
    std::ifstream file(name, std::ios::binary);
    for (size_t i = static_cast<size_t>(w); i < total && ok; i += static_cast<size_t>(workers)) {
      uint64_t size = 0;
      file.read(reinterpret_cast<char*>(&out[i].score), sizeof out[i].score);
      file.read(reinterpret_cast<char*>(&size), sizeof size);
      out[i].bytes.resize(size);
      file.read(out[i].bytes.data(), static_cast<std::streamsize>(size));
      ok = static_cast<bool>(file) && size > 0;
    }
    std::remove(name.c_str());
  }
  rmdir(dir);
  return ok;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--url") {
      const size_t colon = v.rfind(':');
      if (v.rfind("http://", 0) != 0 || colon < 7) return false;
      o.host = v.substr(7, colon - 7);
      o.port = std::stoi(v.substr(colon + 1));
    } else if (k == "--mode") o.mode = v;
    else if (k == "--players") o.players = std::stoi(v);
    else if (k == "--connections") o.connections = std::stoi(v);
    else if (k == "--seconds") o.seconds = std::stod(v);
    else if (k == "--rate") o.rate = std::stod(v);
    else if (k == "--replay") o.replayFile = v;
    else if (k == "--real-rounds") o.realRounds = std::stoi(v);
    else if (k == "--workers") o.workers = std::max(1, std::stoi(v));
    else return false;
  }
  return argc % 2 == 1 && (o.mode == "top" || o.mode == "submit");
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: scores_load --url http://HOST:PORT --mode top|submit [--players N] [--connections N] "
                 "[--seconds S] [--rate R] [--replay FILE] [--real-rounds LANDINGS] [--workers N]\n");
    return 2;
  }
  std::string replay;
  if (!o.replayFile.empty()) {
    std::ifstream in(o.replayFile, std::ios::binary);
    replay.assign(std::istreambuf_iterator<char>(in), {});
  }

  // Sign the players in first, in parallel.
  std::vector<std::string> tokens(static_cast<size_t>(o.players));
  std::vector<std::string> ids(static_cast<size_t>(o.players));
  {
    std::atomic<int> next{0};
    std::vector<std::thread> t;
    for (int c = 0; c < 16; ++c) {
      t.emplace_back([&] {
        httplib::Client http(o.host, o.port);
        for (int i; (i = next++) < o.players;) {
          // A kept-alive connection the server has just closed fails once; a fresh one then works.
          for (int attempt = 0; attempt < 3 && tokens[static_cast<size_t>(i)].empty(); ++attempt) {
            const auto res = http.Post("/v1/players", nlohmann::json{{"name", "load " + std::to_string(i)}}.dump(),
                                       "application/json");
            if (res && res->status == 201) {
              const nlohmann::json answer = nlohmann::json::parse(res->body);
              tokens[static_cast<size_t>(i)] = answer["token"];
              ids[static_cast<size_t>(i)] = answer["player"];
            } else if (attempt == 2) {
              std::fprintf(
                  stderr, "scores_load: sign-up %d: %s\n", i,
                  res ? ("status " + std::to_string(res->status)).c_str() : httplib::to_string(res.error()).c_str());
            }
          }
        }
      });
    }
    for (auto& th : t) th.join();
    for (const std::string& tk : tokens) {
      if (tk.empty()) {
        std::fprintf(stderr, "scores_load: sign-up failed (are the sign-up limits off?)\n");
        return 1;
      }
    }
  }

  // Real rounds: enough per player that none is sent twice in the run (a resent one is one run).
  std::vector<Recorded> recorded;
  int each = 0;
  if (o.mode == "submit" && o.realRounds > 0) {
    const double expected = (o.rate > 0 ? o.rate : 2000.0) * o.seconds;
    each = static_cast<int>(expected / o.players) + 2;
    const auto began = Clock::now();
    if (!RecordRounds(ids, each, o.realRounds, o.workers, recorded)) {
      std::fprintf(stderr, "scores_load: recording the rounds failed\n");
      return 1;
    }
    size_t bytes = 0;
    for (const Recorded& r : recorded) bytes += r.bytes.size();
    std::printf("recorded %zu real rounds (%d per player, %d landings each, %zu bytes on average) in %.1f s\n",
                recorded.size(), each, o.realRounds, bytes / recorded.size(),
                std::chrono::duration<double>(Clock::now() - began).count());
  }
  std::vector<std::atomic<int>> nextRound(static_cast<size_t>(o.players));
  std::atomic<long> exhausted{0};

  std::mutex mutex;
  std::vector<double> latencies;
  std::atomic<long> ok{0}, failed{0}, sequence{0};
  // Every connection is opened before the clock starts, one after another: the server's listen
  // backlog is small, and a burst of connects would time the kernel's SYN retry instead.
  std::mutex openMutex;
  std::atomic<int> opened{0};
  std::atomic<bool> go{false};
  Clock::time_point start, end;
  std::vector<std::thread> workers;
  for (int c = 0; c < o.connections; ++c) {
    workers.emplace_back([&, c] {
      httplib::Client http(o.host, o.port);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);
      {
        std::lock_guard lock(openMutex);
        http.Get("/healthz");
      }
      ++opened;
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::mt19937_64 random(static_cast<uint64_t>(c) + 1);
      std::vector<double> mine;
      // Open-loop pacing: each connection owns every connections-th slot of the target rate, so a
      // slow answer shows as latency instead of silently lowering the rate.
      const double interval = o.rate > 0 ? o.connections / o.rate : 0;
      auto due = start + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(interval * c / o.connections));
      while (Clock::now() < end) {
        if (interval > 0) {
          std::this_thread::sleep_until(due);
          due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
        }
        const auto sent =
            interval > 0
                ? std::max(due - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval)),
                           start)
                : Clock::now();
        const auto send = [&]() -> httplib::Result {
          if (o.mode == "top") return http.Get("/v1/leaderboards/best/top?limit=10");
          const long n = sequence++;
          // Recorded rounds go round the players in turn (so each has enough); filler at random.
          const size_t p =
              recorded.empty() ? static_cast<size_t>(random() % tokens.size()) : static_cast<size_t>(n) % tokens.size();
          const std::string& token = tokens[p];
          std::string body;
          if (!recorded.empty()) {
            // This player's next recorded round, under their own token.
            int k = nextRound[p]++;
            if (k >= each) {
              ++exhausted;
              k %= each;
            }
            const Recorded& r = recorded[p * static_cast<size_t>(each) + static_cast<size_t>(k)];
            body =
                nlohmann::json{{"leaderboard", "best"}, {"score", r.score}, {"replay", scores::Base64Encode(r.bytes)}}
                    .dump();
          } else {
            std::string bytes = replay.empty() ? std::string(2048, 'r') : replay;
            bytes += "#" + std::to_string(n);
            body = nlohmann::json{{"leaderboard", "best"}, {"score", n % 1000}, {"replay", scores::Base64Encode(bytes)}}
                       .dump();
          }
          return http.Post("/v1/runs", {{"Authorization", "Bearer " + token}}, body, "application/json");
        };
        const httplib::Result res = send();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        if (res && (res->status == 200 || res->status == 202)) {
          ++ok;
          mine.push_back(ms);
        } else {
          ++failed;
        }
      }
      std::lock_guard lock(mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  while (opened < o.connections) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  start = Clock::now();
  end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  go = true;
  std::printf("clock started at %.3f s since the epoch\n",
              std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
  std::fflush(stdout);
  for (auto& th : workers) th.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
      "mode %s, %d players, %d connections, target %s: %ld ok, %ld failed in %.1f s = %.0f/s; "
      "latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
      o.mode.c_str(), o.players, o.connections,
      o.rate > 0 ? (std::to_string(static_cast<int>(o.rate)) + "/s").c_str() : "as fast as possible", ok.load(),
      failed.load(), elapsed, static_cast<double>(ok) / elapsed, Percentile(latencies, 0.5),
      Percentile(latencies, 0.99), latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
  if (exhausted > 0) std::printf("%ld submissions resent a round (more were sent than recorded)\n", exhausted.load());
  return failed > 0 ? 1 : 0;
}
