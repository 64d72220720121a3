/*
 * Stores each line before echoing it to stderr; searches scan only the lines still kept, not
 * dropped ones.
 */
#include "engine/scene/Log.h"

#include <cstddef>
#include <cstdio>

namespace eng {

void Log::Write(LogLevel level, std::string_view text) {
  if (lines_.size() >= kMaxKept) {
    // With 20000 kept, the next write erases 10000 and ends with 10001, so the costly shift stays
    // rare.
    const size_t drop = kMaxKept / 2;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
    dropped_ += drop;
  }
  lines_.push_back({level, std::string(text)});
  // The view may lack a terminator, so the precision bounds the read.
  if (echo_) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

bool Log::Contains(std::string_view text) const {
  for (const auto& line : lines_)
    if (line.text == text) return true;
  return false;
}

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

}  // namespace eng
