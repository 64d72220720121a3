/*
 * Turns the command line into a checked Options value, driven by one table of options.
 * ParseOptions builds getopt_long's tables from that table, maps each code it returns back to a
 * row, and lets the row's reader check the text and store it; UsageText prints the same rows. A
 * reader answers with an empty string when it accepts a value and with the message for the user
 * when it does not. The first refusal ends parsing and the half-filled Options is dropped. Rules
 * between options are checked after the last word, so their order on the command line does not
 * matter.
 */
#include "app/Options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace app {
namespace {

// The whole text must be the number: "", " 5", "+5" and "5x" are refused, as is a value too large
// for T or a minus sign when T is unsigned. On "5x" the 5 has already been stored in out, so
// callers must go by the result and not by out.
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
  // from_chars also reads "inf" and "nan" as floats, and a NaN would slip through range checks
  // written as < and >.
  return std::isfinite(out);
}

bool ValidLanguage(const std::string& code) {
  // The length is 1 to 16 characters. Digits are refused too, so "pt_BR" passes and "es-419" does
  // not.
  if (code.empty() || code.size() > 16) return false;
  for (char c : code)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_')) return false;
  return true;
}

// Checks and stores an option's value; returns the reason it is refused, or "" when it is taken.
// `flag` is the option as written in messages ("--seed"); `v` is "" for an option without a value.
using Reader = std::string (*)(Options& o, const std::string& flag, const std::string& v);

// May write out even when it refuses: "0" is stored first and then fails the range check. A caller
// whose field must stay unset on failure passes a local, as --rounds does.
std::string WholeFromOne(const std::string& flag, const std::string& v, int& out) {
  if (!ParseNumber(v, out) || out < 1) return flag + " takes a whole number from 1 up, not '" + v + "'";
  return "";
}

// Leaves out untouched on an empty value, because an empty path in Options means that the option
// was not given.
std::string PathNotEmpty(const std::string& flag, const std::string& v, std::string& out) {
  if (v.empty()) return flag + " needs a file path";
  out = v;
  return "";
}

// One row serves three readers: getopt_long's table, the help text and the value check. valueName
// does double duty, since it is shown in the help and its presence is what makes the option demand
// a value.
struct OptionRow {
  const char* name;       // without the dashes
  char shortName;         // 0: long form only
  const char* valueName;  // nullptr: takes no value
  const char* help;
  // A plain function pointer, so the lambdas in the table can capture nothing and must return
  // exactly std::string. Those that end in return "" spell the type out, as it would otherwise be
  // deduced as const char*.
  Reader read;
};

// Every option of the game, in the order --help lists them. Adding an option is one row here
// and its field in Options.
const OptionRow kOptions[] = {
    {"headless", 0, nullptr, "no window, GPU or sound device; virtual clock",
     [](Options& o, const std::string&, const std::string&) -> std::string {
       o.headless = true;
       return "";
     }},
    {"dt", 0, "S", "frame step of the virtual clock, 0.001 to 1/3 (default 1/60)",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       // The clock stretches no frame beyond a third of a second, and much below a millisecond the
       // single-precision game time would stand still in long runs.
       double dt = 0.0;
       // The finite test has to come before the range tests: a NaN compares false with both limits
       // and would be accepted.
       if (!ParseNumber(v, dt) || !std::isfinite(dt))
         return "--dt takes a frame step in seconds, from 0.001 to 1/3, not '" + v + "'";
       if (dt < kMinFrameStep) return "--dt " + v + " is too small to be a frame step: use 0.001 seconds or more";
       // The limit is the float 1/3 widened to double, slightly above the true third, so
       // 0.33333334 passes and 0.334 does not. Checking in double before narrowing keeps the
       // stored float within the limit as well.
       if (dt > kMaxFrameStep)
         return "--dt " + v + " is longer than a frame may last: use at most 1/3 of a second (0.3333)";
       o.dt = static_cast<float>(dt);
       return "";
     }},
    {"seed", 0, "N", "seed of the game's random source (default 1)",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       // Parsed straight into the unsigned 64-bit field, so "-1" is refused instead of wrapping
       // round to a huge seed.
       if (!ParseNumber(v, o.seed)) return "--seed takes a whole number from 0 up, not '" + v + "'";
       return "";
     }},
    {"frames", 0, "N", "stop after N frames (headless default: 600 unless --rounds or a quit)",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       int64_t n = 0;
       if (!ParseNumber(v, n) || n < 0) return "--frames takes a whole number from 0 up, not '" + v + "'";
       // Zero is a valid count, which is why the field is optional: 0 frames and no --frames at
       // all remain different.
       o.frames = n;
       return "";
     }},
    {"prefs", 0, "PATH", "preferences store file (default: per-user data folder)",
     [](Options& o, const std::string& flag, const std::string& v) { return PathNotEmpty(flag, v, o.prefsPath); }},
    {"scores-server", 0, "URL",
     "shared score service, kept as the setting; off: none (default: $HOPLARK_SCORES_SERVER, else the setting)",
     [](Options& o, const std::string& flag, const std::string& v) -> std::string {
       // An empty address is refused because an empty scoresServer stands for the option not being
       // given; "off" is the way to ask for none.
       if (v.empty()) return flag + " needs an address (or off)";
       o.scoresServer = v;
       return "";
     }},
    {"player-name", 0, "NAME",
     "your name on the shared board, kept as the setting; '': the system user's (default: $HOPLARK_PLAYER_NAME)",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       // Checked where the settings are read: a bad name is not used, with a warning.
       o.playerName = v;
       return "";
     }},
    {"script", 0, "FILE", "scripted input: lines 'FRAME EVENT [ARGS]'",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       o.scriptPath = v;
       return "";
     }},
    {"autoplay", 0, "MODE", "built-in player: perfect, good or random",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       if (v == "perfect") o.autoplay = AutoplayMode::Perfect;
       else if (v == "good") o.autoplay = AutoplayMode::Good;
       else if (v == "random") o.autoplay = AutoplayMode::Random;
       else return "--autoplay takes perfect, good or random, not '" + v + "'";
       return "";
     }},
    {"rounds", 0, "N", "with --autoplay: stop once N rounds have ended",
     [](Options& o, const std::string& flag, const std::string& v) {
       int n = 0;
       std::string error = WholeFromOne(flag, v, n);
       // Set only once the number is good. That --autoplay is present too is checked after the
       // whole line has been read.
       if (error.empty()) o.rounds = n;
       return error;
     }},
    {"round-length", 0, "N", "landings an autoplayer makes before ending a round (default 10)",
     [](Options& o, const std::string& flag, const std::string& v) { return WholeFromOne(flag, v, o.roundLength); }},
    {"dump", 0, "FILE", "write the state as JSON when the run ends",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       o.dumpPath = v;
       return "";
     }},
    {"trace", 0, "FILE", "write the state as one JSON line every K frames",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       o.tracePath = v;
       return "";
     }},
    {"trace-every", 0, "K", "trace period in frames (default 1)",
     [](Options& o, const std::string& flag, const std::string& v) { return WholeFromOne(flag, v, o.traceEvery); }},
    {"screenshot", 0, "FILE.png", "draw the last frame offscreen and save it",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       // Five characters is the shortest name with something before the ending: "a.png" passes,
       // ".png" does not. The length test also comes first so that size() - 4 cannot wrap below
       // zero. The ending is case-sensitive.
       if (v.size() < 5 || v.substr(v.size() - 4) != ".png")
         return "--screenshot takes a file name ending in .png, not '" + v + "'";
       o.screenshotPath = v;
       return "";
     }},
    {"size", 0, "WxH", "screen size in pixels (default 540x960; a window: as last closed)",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       const auto x = v.find('x');
       int w = 0, h = 0;
       // The split is at the first 'x', and each side must be a whole number: "540x960" gives 540
       // and 960, while "540x960x2" fails because "960x2" has text left over. Locals hold both
       // numbers until both are accepted, so width and height are set together.
       if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 16 ||
           h < 16 || w > 16384 || h > 16384)
         return "--size takes WIDTHxHEIGHT in pixels from 16 to 16384, not '" + v + "'";
       o.width = w;
       o.height = h;
       return "";
     }},
    {"dpi", 0, "N", "screen density reported to the game",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       float dpi = 0.0f;
       if (!ParseFloat(v, dpi) || dpi < 0.0f || dpi > 10000.0f)
         return "--dpi takes a density from 0 to 10000, not '" + v + "'";
       o.dpi = dpi;
       return "";
     }},
    {"lang", 0, "CODE", "system language reported to the game (en, ru, ...)",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       if (!ValidLanguage(v)) return "--lang takes a language code such as en or ru, not '" + v + "'";
       o.language = v;
       return "";
     }},
    {"max-fps", 0, "N", "windowed frame-rate cap, 0 for none (default 60)",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       int fps = 0;
       if (!ParseNumber(v, fps) || fps < 0 || fps > 10000)
         return "--max-fps takes frames per second from 0 (uncapped) to 10000, not '" + v + "'";
       o.maxFps = fps;
       return "";
     }},
    {"fullscreen", 0, nullptr, "windowed: open filling the screen (F11 switches; remembered)",
     [](Options& o, const std::string&, const std::string&) -> std::string {
       // Shares one optional field with --windowed, so a later flag overrides an earlier one and
       // neither leaves it unset.
       o.fullscreen = true;
       return "";
     }},
    {"windowed", 0, nullptr, "windowed: open in a window, even if it was last fullscreen",
     [](Options& o, const std::string&, const std::string&) -> std::string {
       o.fullscreen = false;
       return "";
     }},
    {"frame-stats", 0, "FILE", "windowed: write each frame's CPU time and time to present",
     [](Options& o, const std::string& flag, const std::string& v) { return PathNotEmpty(flag, v, o.frameStatsPath); }},
    {"record", 0, "FILE", "write the replay of the run's best round (FILE.txt: readable form)",
     [](Options& o, const std::string& flag, const std::string& v) { return PathNotEmpty(flag, v, o.recordPath); }},
    {"replay", 0, "FILE", "play a replay back (in a window: watch it); exit 0 when it reaches its claim, else 3",
     [](Options& o, const std::string& flag, const std::string& v) { return PathNotEmpty(flag, v, o.replayPath); }},
    {"player", 0, "ID", "the player the run's replays are bound to",
     [](Options& o, const std::string&, const std::string& v) -> std::string {
       if (!ValidPlayerId(v)) return "--player takes 1 to 64 letters, digits, '_', '-' or '.', not '" + v + "'";
       o.playerId = v;
       return "";
     }},
    {"demo-scene", 0, nullptr, "show the engine's demo scene instead of the game",
     [](Options& o, const std::string&, const std::string&) -> std::string {
       o.demoScene = true;
       return "";
     }},
    {"quiet", 0, nullptr, "keep the engine log off stderr",
     [](Options& o, const std::string&, const std::string&) -> std::string {
       o.quiet = true;
       return "";
     }},
    {"help", 'h', nullptr, "show this help and exit",
     [](Options& o, const std::string&, const std::string&) -> std::string {
       // Only sets a flag; parsing goes on, so a bad option after --help is still refused.
       o.help = true;
       return "";
     }},
    {"version", 'V', nullptr, "show the version and exit",
     [](Options& o, const std::string&, const std::string&) -> std::string {
       o.version = true;
       return "";
     }},
};
constexpr int kOptionCount = static_cast<int>(std::size(kOptions));
// getopt_long reports a long option by this code plus its row, beyond every short option's letter.
constexpr int kLongCode = 256;

// The row an option code from getopt_long stands for, or nullptr.
const OptionRow* RowOf(int code) {
  // Long codes are 256 plus the row's index: 256 is the first row, --headless, and 258 is --seed.
  // Anything else is tried as a short letter, and rows without one are skipped so that code 0
  // matches nothing.
  if (code >= kLongCode && code < kLongCode + kOptionCount) return &kOptions[code - kLongCode];
  for (const OptionRow& row : kOptions)
    if (row.shortName != 0 && row.shortName == code) return &row;
  return nullptr;
}

// True when `arg` names the row in full: getopt_long also takes unique abbreviations, which
// would break scripts that use them as soon as a new option shares the prefix.
bool NamesInFull(const std::string& arg, const OptionRow& row) {
  // The "=" is part of the prefix test, so "--trace=f" names the trace row but "--trace-every=2"
  // does not.
  const std::string full = std::string("--") + row.name;
  return arg == full || arg.rfind(full + "=", 0) == 0;
}

}  // namespace

// Characters are compared by range rather than with isalnum, so the locale cannot widen what is
// accepted.
bool ValidPlayerId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
          c == '.'))
      return false;
  return true;
}

// The build passes the project version from CMake, its one home.
const char* VersionText() { return "hoplark " HOPLARK_VERSION; }

std::string TryHelpText() { return "Try 'hoplark --help' for more information.\n"; }

std::string UsageText() {
  constexpr size_t kColumn = 22;
  std::string text = "usage: hoplark [options]\n";
  for (const OptionRow& row : kOptions) {
    std::string left = row.shortName ? std::string("-") + row.shortName + ", " : std::string();
    left += std::string("--") + row.name;
    if (row.valueName) left += std::string(" ") + row.valueName;
    // Pads the left part to the help column but keeps at least one space: "--seed N" grows from 8
    // characters to 22, while a 25-character entry would become 26 and push its help text right.
    left.resize(std::max(left.size() + 1, kColumn), ' ');
    text += "  " + left + row.help + "\n";
  }
  return text;
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  std::vector<option> longOptions;
  std::string shortOptions = "-:";  // '-': words that are not options come back in order, to be refused
  // The row index is built into the code here and taken out again in RowOf, so both must use the
  // same table order.
  for (int i = 0; i < kOptionCount; ++i) {
    const OptionRow& row = kOptions[i];
    longOptions.push_back({row.name, row.valueName ? required_argument : no_argument, nullptr, kLongCode + i});
    if (row.shortName) {
      shortOptions += row.shortName;
      if (row.valueName) shortOptions += ':';
    }
  }
  // getopt_long finds the end of its table by this all-zero entry.
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long wants a writable argv with the program name first.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.push_back("hoplark");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer to the strings' own buffers, so words must not grow or be reassigned from
  // here on.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  Options o;
  optind = 0;  // start afresh: the parser keeps its place between calls
  opterr = 0;  // the messages are ours
  for (;;) {
    // Taken before the call, because getopt_long moves optind past the word and, for a separate
    // value, past that as well. On the first pass optind is still 0, while the first real word is
    // at 1.
    const int at = optind == 0 ? 1 : optind;  // the word being read, for the messages
    const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    const std::string word = at < argc ? words[at] : std::string();
    if (code == 1) {
      error = "unknown option '" + word + "'";
      return std::nullopt;
    }
    // On an error the option's own code is in optopt. The ':' at the start of the short options
    // makes a missing value come back as ':' and not '?', so "--seed" as the last word finds its
    // row and is reported as needing a value, and "--quiet=1" as taking none.
    const OptionRow* row = RowOf(code == '?' || code == ':' ? optopt : code);
    // An abbreviation such as "--see 4" does find the seed row, so it has to be caught here,
    // before the reader runs.
    if (!row || (word.rfind("--", 0) == 0 && !NamesInFull(word, *row))) {
      // An unknown letter leaves itself in optopt, so "-hx" is reported as '-x'. An unknown long
      // name leaves 0 there, and the word is quoted up to its '=' instead.
      const bool isShort = !row && optopt > 0 && optopt < kLongCode;
      error = "unknown option '" +
              (isShort ? std::string("-") + static_cast<char>(optopt) : word.substr(0, word.find('='))) + "'";
      return std::nullopt;
    }
    if (code == ':') {
      error = std::string("--") + row->name + " needs a value";
      return std::nullopt;
    }
    if (code == '?') {
      error = std::string("--") + row->name + " takes no value";
      return std::nullopt;
    }
    // An accepted value leaves error empty. With no arguments at all error is never written, so
    // success must be read from the returned optional.
    error = row->read(o, std::string("--") + row->name, optarg ? std::string(optarg) : std::string());
    if (!error.empty()) return std::nullopt;
  }
  // "--" ends the options; the game takes no other arguments.
  if (optind < argc) {
    error = "unknown option '" + words[optind] + "'";
    return std::nullopt;
  }
  // Checked after the loop so that --rounds may come before --autoplay.
  if (o.rounds && o.autoplay == AutoplayMode::None) {
    error = "--rounds needs --autoplay";
    return std::nullopt;
  }
  return o;
}

}  // namespace app
