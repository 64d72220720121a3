#include "engine/scene/Log.h"

#include <cstdio>

namespace eng {

void Log::Write(LogLevel level, std::string_view text) {
  lines_.push_back({level, std::string(text)});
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
