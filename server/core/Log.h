#pragma once
#include <string>

namespace scores {

// One line to stderr with a UTC time stamp. Callers never pass tokens, bodies or replay bytes.
void LogLine(const std::string& line);
// The line as it is written: control bytes (which could forge or hide lines) become '?'.
std::string CleanLogText(std::string line);

}  // namespace scores
