#include "core/Log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace scores {

std::string CleanLogText(std::string line) {
  // Parts of a line can come from outside (a replay's version text in a reason, a request path).
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return line;
}

void LogLine(const std::string& line) {
  static std::mutex mutex;
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  const std::string clean = CleanLogText(line);
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "%s %s\n", stamp, clean.c_str());
}

}  // namespace scores
