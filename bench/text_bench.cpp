// Cost of measuring a line of text: a line measured before (remembered), a new line with the font's
// kerning, and summing the advances alone (what measuring cost before kerning), for a Latin and a
// Cyrillic label.
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/ui/Font.h"
#include "engine/ui/Utf8.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr std::string_view kLines[] = {"AVAILABLE To Try: 1234", "Лучший счёт: 128"};

eng::Font& SharedFont() {
  static eng::Font font(kFont);
  return font;
}

void BM_LineAdvanceKerned(benchmark::State& state) {
  eng::Font& font = SharedFont();
  const std::string_view line = kLines[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(font.LineAdvance(line));
}
BENCHMARK(BM_LineAdvanceKerned)->Arg(0)->Arg(1);

// Every measurement a line not seen lately: more distinct lines than the font remembers.
void BM_LineAdvanceKernedNewLine(benchmark::State& state) {
  eng::Font font(kFont);
  std::vector<std::string> lines;
  for (int i = 0; i < 2048; ++i) lines.push_back(std::string(kLines[state.range(0)]) + std::to_string(i));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(font.LineAdvance(lines[next]));
    next = (next + 1) % lines.size();
  }
}
BENCHMARK(BM_LineAdvanceKernedNewLine)->Arg(0)->Arg(1);

void BM_LineAdvancesOnly(benchmark::State& state) {
  eng::Font& font = SharedFont();
  const std::string_view line = kLines[state.range(0)];
  for (auto _ : state) {
    float width = 0.0f;
    for (size_t i = 0; i < line.size();) width += font.Advance(eng::NextCodepoint(line, i));
    benchmark::DoNotOptimize(width);
  }
}
BENCHMARK(BM_LineAdvancesOnly)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
