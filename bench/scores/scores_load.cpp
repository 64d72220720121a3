// Load on a running score service from many simulated players: top-10 reads or run submissions,
// paced to a target rate (or as fast as the connections go), with the latency spread measured.
//   scores_load --url http://127.0.0.1:8470 --mode top|submit [--players 1000] [--connections 64]
//               [--seconds 10] [--rate 5000] [--replay FILE]
// Submissions carry distinct replays (the given file with a counter appended, or random bytes):
// the service stores and queues each one as its own run.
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
};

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
                 "[--seconds S] [--rate R] [--replay FILE]\n");
    return 2;
  }
  std::string replay;
  if (!o.replayFile.empty()) {
    std::ifstream in(o.replayFile, std::ios::binary);
    replay.assign(std::istreambuf_iterator<char>(in), {});
  }

  // Sign the players in first, in parallel.
  std::vector<std::string> tokens(static_cast<size_t>(o.players));
  {
    std::atomic<int> next{0};
    std::vector<std::thread> t;
    for (int c = 0; c < 16; ++c) {
      t.emplace_back([&] {
        httplib::Client http(o.host, o.port);
        for (int i; (i = next++) < o.players;) {
          const auto res = http.Post("/v1/players", nlohmann::json{{"name", "load " + std::to_string(i)}}.dump(),
                                     "application/json");
          if (res && res->status == 201) tokens[static_cast<size_t>(i)] = nlohmann::json::parse(res->body)["token"];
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
          const std::string& token = tokens[static_cast<size_t>(random() % tokens.size())];
          std::string bytes = replay.empty() ? std::string(2048, 'r') : replay;
          bytes += "#" + std::to_string(n);
          const std::string body =
              nlohmann::json{{"leaderboard", "best"}, {"score", n % 1000}, {"replay", scores::Base64Encode(bytes)}}
                  .dump();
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
  for (auto& th : workers) th.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
      "mode %s, %d players, %d connections, target %s: %ld ok, %ld failed in %.1f s = %.0f/s; "
      "latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
      o.mode.c_str(), o.players, o.connections,
      o.rate > 0 ? (std::to_string(static_cast<int>(o.rate)) + "/s").c_str() : "as fast as possible", ok.load(),
      failed.load(), elapsed, static_cast<double>(ok) / elapsed, Percentile(latencies, 0.5),
      Percentile(latencies, 0.99), latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
  return failed > 0 ? 1 : 0;
}
