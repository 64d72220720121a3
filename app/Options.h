#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class AutoplayMode { None, Perfect, Good, Random };

// The range of --dt in seconds: the engine's clock clamps longer frames to a third of a second.
inline constexpr double kMinFrameStep = 0.001;
inline constexpr double kMaxFrameStep = static_cast<double>(1.0f / 3.0f);

// The command line of the game, checked before the first frame.
struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;
  bool demoScene = false;
  bool quiet = false;       // keep the engine log off stderr
  float dt = 1.0f / 60.0f;  // from kMinFrameStep to kMaxFrameStep
  uint64_t seed = 1;
  std::optional<int64_t> frames;
  std::string prefsPath;     // empty: the per-user data folder
  std::string scoresServer;  // the shared score service's address ("off": none); empty: $HOPLARK_SCORES_SERVER
  std::optional<std::string> playerName;  // the name on the shared board ("": the system user's)
  std::string scriptPath;
  AutoplayMode autoplay = AutoplayMode::None;
  std::optional<int> rounds;
  int roundLength = 10;  // landings an autoplayer makes before it ends a round on purpose
  std::string dumpPath;
  std::string tracePath;
  int traceEvery = 1;
  std::string screenshotPath;
  std::optional<int> width;
  std::optional<int> height;
  std::optional<float> dpi;
  std::string language;
  std::optional<int> maxFps;       // windowed: frame-rate cap, 0 uncapped; unset: the game's own (60)
  std::string frameStatsPath;      // windowed: per-frame timings
  std::optional<bool> fullscreen;  // windowed: --fullscreen or --windowed (the last wins); unset: as last closed
  std::string recordPath;          // write the replay of the run's best round here
  std::string replayPath;          // play this replay instead of live input
  std::string playerId;            // the player the run is bound to (empty: none yet)

  bool operator==(const Options&) const = default;
};

// A player id on the command line: 1 to 64 letters, digits, '_', '-' or '.'.
bool ValidPlayerId(const std::string& id);

// Parses argv (without the program name) with getopt_long: every option with a value takes it as
// the next word or after '=' (--seed 4, --seed=4); names are written in full. On a bad option
// returns nullopt and writes the reason to `error`. Not for use from two threads at once.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
// Usage text for --help.
std::string UsageText();
// The line after a bad option's message: where to read the usage.
std::string TryHelpText();
// "hoplark <version>".
const char* VersionText();

}  // namespace app
