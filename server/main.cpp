// hoplark-scores: the shared leaderboard's front end (serve), its replay verifiers (verify) and
// its schema step (migrate), all over one PostgreSQL database.
#include <getopt.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "GameVerifier.h"
#include "core/Api.h"
#include "core/Log.h"
#include "core/Migrations.h"
#include "core/VerifyWorker.h"

namespace {

using namespace scores;

// Asks the process to stop. The migration retries, the server's watcher thread and the verify loop
// poll it; besides the signal handler, Serve sets it when listening ends.
std::atomic<bool> gStop{false};

void OnSignal(int) { gStop = true; }

const char* kUsage =
    "usage: hoplark-scores serve  [--db CONNINFO] [--read-db CONNINFO] [--listen ADDR] [--port N]\n"
    "                             [--port-file FILE]\n"
    "                             [--threads N] [--cert FILE --key FILE] [--trust-proxy]\n"
    "                             [--allow-origin ORIGIN]...\n"
    "                             [--address-rate R] [--address-burst B] [--signup-rate R]\n"
    "                             [--signup-burst B] [--submit-rate R] [--submit-burst B]\n"
    "       hoplark-scores verify [--db CONNINFO] [--lease SECONDS] [--max-seconds S] [--max-frames N]\n"
    "       hoplark-scores migrate [--db CONNINFO]\n"
    "CONNINFO is a libpq connection string; by default HOPLARK_SCORES_DB, else libpq's PG* variables.\n"
    "--allow-origin lets the web page at ORIGIN (https://host[:port]) call the service from a browser.\n"
    "--port 0 takes any free port; --port-file receives the port actually bound.\n";

// The command line with its defaults. One struct serves all three commands, so an option that the
// chosen command has no use for is accepted and ignored.
struct Args {
  std::string command;
  std::string db;
  std::string readDb;  // a read replica for the lists; empty: the main database
  std::string listen = "127.0.0.1";
  int port = 8470;
  std::string portFile;
  int threads = 16;
  std::string cert, key;
  ApiSettings api;
  double lease = 60;
  double maxSeconds = 30;
  int64_t maxFrames = 2LL * 60 * 60 * 60;
};

// Fills the settings from the environment and the options, then checks those that depend on each
// other or have a range. False makes main print the usage and exit with 2. The command word is
// only stored here; main decides whether it exists.
bool Parse(int argc, char** argv, Args& a) {
  if (argc < 2) return false;
  a.command = argv[1];
  // Read before the options, so that --db overrides the environment.
  if (const char* env = std::getenv("HOPLARK_SCORES_DB")) a.db = env;
  enum {
    kDb = 1,
    kListen,
    kPort,
    kPortFile,
    kThreads,
    kCert,
    kKey,
    kTrust,
    kAR,
    kAB,
    kSR,
    kSB,
    kUR,
    kUB,
    kLease,
    kMaxS,
    kMaxF,
    kReadDb,
    kOrigin
  };
  // Ties each long option to its code above. getopt_long needs the all-zero row to find the end of
  // the table.
  static const option opts[] = {{"db", required_argument, nullptr, kDb},
                                {"read-db", required_argument, nullptr, kReadDb},
                                {"listen", required_argument, nullptr, kListen},
                                {"port", required_argument, nullptr, kPort},
                                {"port-file", required_argument, nullptr, kPortFile},
                                {"threads", required_argument, nullptr, kThreads},
                                {"cert", required_argument, nullptr, kCert},
                                {"key", required_argument, nullptr, kKey},
                                {"trust-proxy", no_argument, nullptr, kTrust},
                                {"address-rate", required_argument, nullptr, kAR},
                                {"address-burst", required_argument, nullptr, kAB},
                                {"signup-rate", required_argument, nullptr, kSR},
                                {"signup-burst", required_argument, nullptr, kSB},
                                {"submit-rate", required_argument, nullptr, kUR},
                                {"submit-burst", required_argument, nullptr, kUB},
                                {"lease", required_argument, nullptr, kLease},
                                {"max-seconds", required_argument, nullptr, kMaxS},
                                {"max-frames", required_argument, nullptr, kMaxF},
                                {"allow-origin", required_argument, nullptr, kOrigin},
                                {nullptr, 0, nullptr, 0}};
  // Skips the program name and the command word, so the scan starts at the first option.
  optind = 2;
  int c;
  try {
    // For an unknown option or a missing argument getopt_long returns '?' (63). The codes above
    // run from 1 to 19, so it matches none of them and ends in the default case.
    while ((c = getopt_long(argc, argv, "", opts, nullptr)) != -1) {
      // optarg is null for --trust-proxy, which takes no argument, and a std::string must not be
      // built from a null pointer.
      const std::string v = optarg ? optarg : "";
      switch (c) {
        case kDb: a.db = v; break;
        case kReadDb: a.readDb = v; break;
        case kListen: a.listen = v; break;
        case kPort: a.port = std::stoi(v); break;
        case kPortFile: a.portFile = v; break;
        case kThreads: a.threads = std::stoi(v); break;
        case kCert: a.cert = v; break;
        case kKey: a.key = v; break;
        case kTrust: a.api.trustProxy = true; break;
        case kAR: a.api.addressRate = std::stod(v); break;
        case kAB: a.api.addressBurst = std::stod(v); break;
        case kSR: a.api.signupRate = std::stod(v); break;
        case kSB: a.api.signupBurst = std::stod(v); break;
        case kUR: a.api.submitRate = std::stod(v); break;
        case kUB: a.api.submitBurst = std::stod(v); break;
        case kLease: a.lease = std::stod(v); break;
        case kMaxS: a.maxSeconds = std::stod(v); break;
        case kMaxF: a.maxFrames = std::stoll(v); break;
        case kOrigin:
          // The option may be given several times, and each origin goes to Allow in turn; the
          // first one refused ends the parse with its reason printed.
          if (std::string why; !a.api.cors.Allow(v, why)) {
            std::fprintf(stderr, "hoplark-scores: --allow-origin: %s\n", why.c_str());
            return false;
          }
          break;
        default: return false;
      }
    }
  } catch (const std::exception&) {
    // std::stoi, std::stod and std::stoll throw both for text without a number and for a number
    // out of range.
    std::fprintf(stderr, "hoplark-scores: bad number for an option\n");
    return false;
  }
  // getopt_long moves words that are not options to the end, so a stray one leaves optind below
  // argc.
  if (optind != argc) return false;
  // Port 0 stays valid because Serve takes it as a request for any free port. The thread count
  // also sizes the connection pools.
  if (a.port < 0 || a.port > 65535 || a.threads < 1 || a.threads > 1024) return false;
  // Both empty means plain HTTP and both set means TLS; just one of them is refused.
  if (a.cert.empty() != a.key.empty()) {
    std::fprintf(stderr, "hoplark-scores: --cert and --key go together\n");
    return false;
  }
  return true;
}

// Migrations at start: retried while the database is still coming up.
bool Migrate(const std::string& conninfo) {
  DbConnection db(conninfo);
  for (int attempt = 0; !gStop; ++attempt) {
    try {
      // Only an unreachable database is worth another try. Another database error, such as a
      // failing statement, ends the start at once.
      const int version = ApplyMigrations(db);
      LogLine("schema at version " + std::to_string(version));
      return true;
    } catch (const DbUnavailable& e) {
      // Attempts 0 to 29 are each followed by a one-second sleep, and attempt 30 gives up: 31
      // tries over at least 30 seconds.
      if (attempt >= 30) {
        LogLine(e.what());
        return false;
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
    } catch (const DbError& e) {
      LogLine(std::string("migration failed: ") + e.what());
      return false;
    }
  }
  // Reached only when a stop was asked for before the schema was confirmed, so callers must not go
  // on.
  return false;
}

// Brings the schema up to date, sets up the server, binds the port, and then blocks in
// listen_after_bind until the watcher stops it. Returns 0 after a stop, and 1 when the migration,
// the certificate or the bind fails.
int Serve(const Args& a) {
  if (!Migrate(a.db)) return 1;
  std::unique_ptr<httplib::Server> server;
  if (!a.cert.empty()) {
    auto tls = std::make_unique<httplib::SSLServer>(a.cert.c_str(), a.key.c_str());
    // The constructor does not throw for an unusable certificate or key; is_valid is where that
    // shows.
    if (!tls->is_valid()) {
      LogLine("cannot load the certificate or key");
      return 1;
    }
    server = std::move(tls);
  } else {
    server = std::make_unique<httplib::Server>();
  }
  // One connection per request thread: a request never waits for another's statement.
  DbPool pool(a.db, static_cast<size_t>(a.threads));
  std::unique_ptr<DbPool> replica;
  if (!a.readDb.empty()) replica = std::make_unique<DbPool>(a.readDb, static_cast<size_t>(a.threads));
  // Without --read-db both arguments name the same pool, so the lists come from the main database
  // too.
  Api api(pool, replica ? *replica : pool, a.api);
  api.Mount(*server);
  const int threads = a.threads;
  // httplib calls this when it starts listening and takes ownership of the pool it returns.
  server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  // An open connection occupies its pool thread even while idle, so a quiet client is dropped
  // after 2 seconds to free the thread for others.
  server->set_keep_alive_timeout(2);
  server->set_tcp_nodelay(true);
  // The default closes a connection after 5 requests: a busy client would reconnect all the time.
  server->set_keep_alive_max_count(100000);  // small answers go out at once, not after a delayed ACK
  server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
    if (res.status >= 500) LogLine(req.method + " " + req.path + " " + std::to_string(res.status));
  });
  int port = a.port;
  // The two bind calls report failure differently, one with a negative port and the other with
  // false; both become a negative port for the test below.
  if (port == 0) {
    port = server->bind_to_any_port(a.listen);
  } else if (!server->bind_to_port(a.listen, port)) {
    port = -1;
  }
  if (port < 0) {
    LogLine("cannot listen on " + a.listen + ":" + std::to_string(a.port));
    return 1;
  }
  // Written only after the bind, so whoever reads the file finds a port that already accepts
  // connections into its backlog. The temporary stream is closed at the end of its statement, and
  // the rename then puts the whole file in place at once, never half written.
  if (!a.portFile.empty()) {
    const std::string tmp = a.portFile + ".tmp";
    std::ofstream(tmp) << port << '\n';
    std::rename(tmp.c_str(), a.portFile.c_str());
  }
  // The signal handler only sets the flag; stopping the server is not safe inside it.
  std::thread watcher([&] {
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Makes listen_after_bind return in the main thread.
    server->stop();
  });
  LogLine(std::string("serving on ") + (a.cert.empty() ? "http://" : "https://") + a.listen + ":" +
          std::to_string(port));
  server->listen_after_bind();
  // Listening can also end without a signal. The watcher leaves its loop only on this flag, so
  // without it the join would wait forever.
  gStop = true;
  watcher.join();
  LogLine("stopped");
  return 0;
}

int Verify(const Args& a) {
  // A replay that uses its full time must still be recorded under its lease. With --max-seconds
  // 30, a lease of 34 is refused and 35 is accepted.
  if (a.lease < a.maxSeconds + 5) {
    std::fprintf(stderr, "hoplark-scores: --lease must exceed --max-seconds by at least 5\n");
    return 2;
  }
  if (!Migrate(a.db)) return 1;
  char host[256] = "host";
  // The size passed is one short, so the last byte stays zero even if a long name is cut without a
  // terminator. If the call fails, the initial "host" is meant to stand in.
  gethostname(host, sizeof host - 1);
  WorkerSettings ws;
  ws.conninfo = a.db;
  // The process id tells several verifiers on one machine apart.
  ws.owner = std::string(host) + ":" + std::to_string(getpid());
  ws.leaseSeconds = a.lease;
  LogLine("verifier " + ws.owner + " started");
  const int64_t maxFrames = a.maxFrames;
  const double maxSeconds = a.maxSeconds;
  // Capturing by reference works because RunVerifyWorker returns before these locals go out of
  // scope.
  const int64_t n = RunVerifyWorker(
      ws, [&](const VerifyJob& job) { return VerifyWithGame(job, maxFrames, maxSeconds); }, gStop);
  LogLine("verifier stopped after " + std::to_string(n) + " runs");
  return 0;
}

}  // namespace

// Exits with 2 for a wrong command line, 1 when a start or a migration fails, and 0 after an
// orderly end.
int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Installed before a command runs, so that a stop also cuts short the wait for a database that
  // is still starting.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Writing to a connection the peer has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  if (args.command == "serve") return Serve(args);
  if (args.command == "verify") return Verify(args);
  if (args.command == "migrate") return Migrate(args.db) ? 0 : 1;
  std::fputs(kUsage, stderr);
  return 2;
}
