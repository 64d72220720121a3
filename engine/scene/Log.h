#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

// One line of the engine log.
struct LogLine {
  LogLevel level;
  std::string text;
};

// The engine log: keeps every line in order (tests and the dump read them) and echoes it to stderr.
class Log {
 public:
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  // Every line written so far, oldest first.
  const std::vector<LogLine>& Lines() const { return lines_; }
  // True when some line has exactly this text.
  bool Contains(std::string_view text) const;
  // Echo to stderr on (default) or off; lines are kept either way. Benchmarks and tests turn it off.
  void SetEcho(bool echo) { echo_ = echo; }

  static const char* LevelName(LogLevel level);

 private:
  std::vector<LogLine> lines_;
  bool echo_ = true;
};

}  // namespace eng
