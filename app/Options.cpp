#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace app {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseFloat(const std::string& text, float& out) {
  // from_chars for float is in libstdc++ 11+, and it is locale-independent, unlike strtof.
  if (!ParseNumber(text, out)) return false;
  return std::isfinite(out);
}

bool ValidLanguage(const std::string& code) {
  if (code.empty() || code.size() > 16) return false;
  for (char c : code)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_')) return false;
  return true;
}

}  // namespace

// The build passes the project version from CMake, its one home.
const char* VersionText() { return "hoplark " HOPLARK_VERSION; }

std::string TryHelpText() { return "Try 'hoplark --help' for more information.\n"; }

std::string UsageText() {
  return "usage: hoplark [options]\n"
         "  --headless            no window, GPU or sound device; virtual clock\n"
         "  --dt S                frame step of the virtual clock, 0.001 to 1/3 (default 1/60)\n"
         "  --seed N              seed of the game's random source (default 1)\n"
         "  --frames N            stop after N frames (headless default: 600 unless --rounds or a quit)\n"
         "  --prefs PATH          preferences store file (default: per-user data folder)\n"
         "  --script FILE         scripted input: lines 'FRAME EVENT [ARGS]'\n"
         "  --autoplay MODE       built-in player: perfect, good or random\n"
         "  --rounds N            with --autoplay: stop once N rounds have ended\n"
         "  --round-length N      landings an autoplayer makes before ending a round (default 10)\n"
         "  --dump FILE           write the state as JSON when the run ends\n"
         "  --trace FILE          write the state as one JSON line every K frames\n"
         "  --trace-every K       trace period in frames (default 1)\n"
         "  --screenshot FILE.png draw the last frame offscreen and save it\n"
         "  --size WxH            screen size in pixels (default 540x960; a window: as last closed)\n"
         "  --dpi N               screen density reported to the game\n"
         "  --lang CODE           system language reported to the game (en, ru, ...)\n"
         "  --max-fps N           windowed frame-rate cap, 0 for none (default 60)\n"
         "  --frame-stats FILE    windowed: write each frame's CPU time and time to present\n"
         "  --demo-scene          show the engine's demo scene instead of the game\n"
         "  --quiet               keep the engine log off stderr\n"
         "  -h, --help            show this help and exit\n"
         "  -V, --version         show the version and exit\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version" || a == "-V") {
      o.version = true;
    } else if (a == "--demo-scene") {
      o.demoScene = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--dt") {
      if (!value(v)) return std::nullopt;
      // The clock stretches no frame beyond a third of a second, and much below a millisecond the
      // single-precision game time would stand still in long runs.
      double dt = 0.0;
      if (!ParseNumber(v, dt) || !std::isfinite(dt)) {
        error = "--dt takes a frame step in seconds, from 0.001 to 1/3, not '" + v + "'";
        return std::nullopt;
      }
      if (dt < kMinFrameStep) {
        error = "--dt " + v + " is too small to be a frame step: use 0.001 seconds or more";
        return std::nullopt;
      }
      if (dt > kMaxFrameStep) {
        error = "--dt " + v + " is longer than a frame may last: use at most 1/3 of a second (0.3333)";
        return std::nullopt;
      }
      o.dt = static_cast<float>(dt);
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.seed)) {
        error = "--seed takes a whole number from 0 up, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      int64_t n = 0;
      if (!ParseNumber(v, n) || n < 0) {
        error = "--frames takes a whole number from 0 up, not '" + v + "'";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--prefs") {
      if (!value(o.prefsPath)) return std::nullopt;
      if (o.prefsPath.empty()) {
        error = "--prefs needs a file path";
        return std::nullopt;
      }
    } else if (a == "--script") {
      if (!value(o.scriptPath)) return std::nullopt;
    } else if (a == "--autoplay") {
      if (!value(v)) return std::nullopt;
      if (v == "perfect") o.autoplay = AutoplayMode::Perfect;
      else if (v == "good") o.autoplay = AutoplayMode::Good;
      else if (v == "random") o.autoplay = AutoplayMode::Random;
      else {
        error = "--autoplay takes perfect, good or random, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--rounds" || a == "--round-length" || a == "--trace-every") {
      if (!value(v)) return std::nullopt;
      int n = 0;
      if (!ParseNumber(v, n) || n < 1) {
        error = a + " takes a whole number from 1 up, not '" + v + "'";
        return std::nullopt;
      }
      if (a == "--rounds") o.rounds = n;
      else if (a == "--round-length") o.roundLength = n;
      else o.traceEvery = n;
    } else if (a == "--dump") {
      if (!value(o.dumpPath)) return std::nullopt;
    } else if (a == "--trace") {
      if (!value(o.tracePath)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshotPath)) return std::nullopt;
      const auto& p = o.screenshotPath;
      if (p.size() < 5 || p.substr(p.size() - 4) != ".png") {
        error = "--screenshot takes a file name ending in .png, not '" + p + "'";
        return std::nullopt;
      }
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      const auto x = v.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 16 ||
          h < 16 || w > 16384 || h > 16384) {
        error = "--size takes WIDTHxHEIGHT in pixels from 16 to 16384, not '" + v + "'";
        return std::nullopt;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--dpi") {
      if (!value(v)) return std::nullopt;
      float dpi = 0.0f;
      if (!ParseFloat(v, dpi) || dpi < 0.0f || dpi > 10000.0f) {
        error = "--dpi takes a density from 0 to 10000, not '" + v + "'";
        return std::nullopt;
      }
      o.dpi = dpi;
    } else if (a == "--lang") {
      if (!value(v)) return std::nullopt;
      if (!ValidLanguage(v)) {
        error = "--lang takes a language code such as en or ru, not '" + v + "'";
        return std::nullopt;
      }
      o.language = v;
    } else if (a == "--max-fps") {
      if (!value(v)) return std::nullopt;
      int fps = 0;
      if (!ParseNumber(v, fps) || fps < 0 || fps > 10000) {
        error = "--max-fps takes frames per second from 0 (uncapped) to 10000, not '" + v + "'";
        return std::nullopt;
      }
      o.maxFps = fps;
    } else if (a == "--frame-stats") {
      if (!value(o.frameStatsPath)) return std::nullopt;
      if (o.frameStatsPath.empty()) {
        error = "--frame-stats needs a file path";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  if (o.rounds && o.autoplay == AutoplayMode::None) {
    error = "--rounds needs --autoplay";
    return std::nullopt;
  }
  return o;
}

}  // namespace app
