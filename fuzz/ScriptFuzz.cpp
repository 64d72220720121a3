// The script parser on any bytes: it returns events or a message, and what it returns is sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto events = app::ParseScript(text, error);
  if (!events) {
    // Every refusal names its line.
    if (error.rfind("script:", 0) != 0) std::abort();
    return 0;
  }
  int64_t previous = 0;
  for (const app::ScriptEvent& e : *events) {
    if (e.frame < previous || e.frame > app::kLastScriptFrame || e.line < 1) std::abort();
    previous = e.frame;
  }
  return 0;
}
