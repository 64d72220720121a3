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

// The engine log: keeps its lines in order (tests and the dump read them) and echoes them to stderr.
// A game left running for hours must not grow without end, so past kMaxKept lines the oldest
// half is dropped (and counted).
class Log {
 public:
  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  // The lines kept, oldest first: every line unless more than kMaxKept were written.
  const std::vector<LogLine>& Lines() const { return lines_; }
  // How many of the oldest lines were dropped to stay within kMaxKept.
  size_t droppedLines() const { return dropped_; }
  static constexpr size_t kMaxKept = 20000;
  // True when some line has exactly this text.
  bool Contains(std::string_view text) const;
  // Echo to stderr on (default) or off; lines are kept either way. Benchmarks and tests turn it off.
  void SetEcho(bool echo) { echo_ = echo; }

  static const char* LevelName(LogLevel level);

 private:
  std::vector<LogLine> lines_;
  size_t dropped_ = 0;
  bool echo_ = true;
};

}  // namespace eng
