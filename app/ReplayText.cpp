/*
 * Writes a replay as readable lines and parses such text back. After a fixed first line come
 * header lines of a name and its values, then the 'frames' line, then one line per event that
 * starts with its frame number. The parser splits a line into words and decides by the first
 * character: a digit means an event, anything else a header line. The first problem ends the parse
 * with the line's number in the error.
 */
#include "app/ReplayText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/input/Input.h"

namespace app {
namespace {

constexpr std::string_view kFirstLine = "hoplark-replay 1";

// The position is the enum's value, so the order must follow eng::Key; the assert below checks the
// count alone.
const char* const kKeyNames[] = {"space", "escape", "p", "f11", "enter"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(eng::Key::Count), "a key without a replay name");
// The same rule holds here for eng::PadButton.
const char* const kPadNames[] = {"a", "b", "x", "y", "start", "back", "up", "down", "left", "right"};
static_assert(std::size(kPadNames) == static_cast<size_t>(eng::PadButton::Count), "a button without a replay name");

// The index of an exact match, or -1 for an unknown name, which the parser reports as a bad
// argument.
template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& name) {
  for (size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<int>(i);
  return -1;
}

// Nine significant digits are enough to bring any finite float back bit for bit: 1/60 is written
// as 0.0166666675.
std::string Float(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
  return buf;
}

bool Bare(const std::string& s) {
  // An empty text must be quoted, or its word would vanish from the line and the argument count
  // would be wrong.
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
          c == '-'))
      return false;
  return true;
}

// A text as one quoted word with C escapes.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  // Read as unsigned, so bytes from 0x80 up are not taken for control characters and UTF-8 text
  // passes unchanged.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f || c == '#') {
      // A newline becomes \x0a, which matters because the parser cuts the text into lines before
      // it looks at quotes.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A text as one word: bare when it is a plain name, else quoted.
std::string Word(const std::string& s) { return Bare(s) ? s : Quoted(s); }

// Nine words, in the order DeviceFrom expects them.
std::string DeviceWords(const ReplayDevice& d) {
  return std::to_string(d.screenWidth) + " " + std::to_string(d.screenHeight) + " " + std::to_string(d.surfaceWidth) +
         " " + std::to_string(d.surfaceHeight) + " " + std::to_string(d.screenX) + " " + std::to_string(d.screenY) +
         " " + Float(d.portraitRatio) + " " + Float(d.dpi) + " " + Float(d.usualDpi);
}

// Splits a line into words; a quoted word may hold spaces and escapes, '#' outside quotes starts a
// comment. False on an unclosed quote or a bad escape.
bool Split(std::string_view line, std::vector<std::string>& words) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // The carriage return counts as a space, so files with Windows line ends parse the same.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string w;
      ++i;
      for (;;) {
        if (i >= line.size()) return false;
        const char d = line[i++];
        if (d == '"') break;
        if (d != '\\') {
          w += d;
          continue;
        }
        if (i >= line.size()) return false;
        const char e = line[i++];
        if (e == '"' || e == '\\') {
          w += e;
        } else if (e == 'x' && i + 2 <= line.size()) {
          unsigned v = 0;
          // Exactly two hex digits must be used up: \x41 gives 'A', while \x4g stops after one
          // digit and fails.
          auto [p, ec] = std::from_chars(line.data() + i, line.data() + i + 2, v, 16);
          if (ec != std::errc() || p != line.data() + i + 2) return false;
          w += static_cast<char>(v);
          i += 2;
        } else {
          return false;
        }
      }
      // Added even when empty, so "" is a word of its own and can stand for an empty value.
      words.push_back(std::move(w));
    } else {
      // A bare word also ends at '#', so a comment needs no space before it.
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
      words.emplace_back(line.substr(i, j - i));
      i = j;
    }
  }
  return true;
}

// The whole word has to be the number: "12a", an empty word, a leading plus and a value too large
// for T all fail.
template <class T>
bool Number(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// from_chars accepts "inf" and "nan" as floats, hence the second test.
bool FloatWord(const std::string& s, float& out) { return Number(s, out) && std::isfinite(out); }

// `at` is the first of the nine words: 1 on a header line, 2 on an event line, after the frame and
// the name. The exact size is checked first, so the indexing below stays inside the list.
bool DeviceFrom(const std::vector<std::string>& w, size_t at, ReplayDevice& d) {
  if (w.size() != at + 9) return false;
  return Number(w[at], d.screenWidth) && Number(w[at + 1], d.screenHeight) && Number(w[at + 2], d.surfaceWidth) &&
         Number(w[at + 3], d.surfaceHeight) && Number(w[at + 4], d.screenX) && Number(w[at + 5], d.screenY) &&
         FloatWord(w[at + 6], d.portraitRatio) && FloatWord(w[at + 7], d.dpi) && FloatWord(w[at + 8], d.usualDpi) &&
         d.Sane();
}

}  // namespace

bool LooksLikeTextReplay(std::string_view text) { return text.starts_with(kFirstLine); }

std::string ReplayToText(const Replay& r) {
  std::string out(kFirstLine);
  out += "\n";
  out += "version " + Word(r.version) + "\n";
  out += "content " + Word(r.content) + "\n";
  out += "seed " + std::to_string(r.seed) + "\n";
  out += "language " + Word(r.language) + "\n";
  out += "player " + Word(r.player) + "\n";
  out += "device " + DeviceWords(r.device) + "\n";
  out += "dt " + Float(r.dt) + "\n";
  for (const auto& p : r.prefs) {
    // The line's name carries the value's type, so a text such as "5" comes back as a text and not
    // as a number.
    if (const int* i = std::get_if<int>(&p.value)) out += "pref " + Word(p.key) + " " + std::to_string(*i) + "\n";
    else out += "text " + Word(p.key) + " " + Quoted(std::get<std::string>(p.value)) + "\n";
  }
  out += "score " + std::to_string(r.claimedScore) + "\n";
  // Left out when empty; the parser then keeps the field's empty default.
  if (!r.state.empty()) out += "state " + Word(r.state) + "\n";
  // Must stand between the header and the events, because the parser checks event frames against
  // this count.
  out += "frames " + std::to_string(r.frames) + "\n";
  for (const ReplayEvent& e : r.events) {
    out += std::to_string(e.frame) + " ";
    auto at = [&](const char* name) {
      out += std::string(name) + " " + Float(e.position.x) + " " + Float(e.position.y);
    };
    switch (e.op) {
      // The index goes straight into the name table, so it must be a valid key; the same holds for
      // the other key and button events.
      case ReplayOp::KeyPress: out += std::string("keydown ") + kKeyNames[e.index]; break;
      case ReplayOp::KeyRelease: out += std::string("keyup ") + kKeyNames[e.index]; break;
      case ReplayOp::PadPress: out += std::string("paddown ") + kPadNames[e.index]; break;
      case ReplayOp::PadRelease: out += std::string("padup ") + kPadNames[e.index]; break;
      case ReplayOp::PointerDown: at("down"); break;
      case ReplayOp::PointerUp: at("up"); break;
      case ReplayOp::PointerMove: at("move"); break;
      case ReplayOp::FrameStep: out += "dt " + Float(e.dt); break;
      case ReplayOp::DeviceChange: out += "device " + DeviceWords(e.device); break;
      case ReplayOp::Player: out += "player " + Word(e.text); break;
      case ReplayOp::KeyDrop: out += std::string("keydrop ") + kKeyNames[e.index]; break;
      case ReplayOp::PadDrop: out += std::string("paddrop ") + kPadNames[e.index]; break;
      case ReplayOp::PointerDrop: at("drop"); break;
    }
    out += "\n";
  }
  return out;
}

}  // namespace app

namespace app {

std::optional<Replay> ReplayFromText(std::string_view text, std::string& error) {
  Replay r;
  int lineNo = 0;  // of the line being read
  // Puts the line in front of the reason, as in "replay:4: bad value for seed".
  auto fail = [&](const std::string& message) {
    error = "replay:" + std::to_string(lineNo) + ": " + message;
    return std::nullopt;
  };
  if (!LooksLikeTextReplay(text)) {
    lineNo = 1;
    return fail("not a replay (the first line is not '" + std::string(kFirstLine) + "')");
  }
  bool sawScore = false, sawFrames = false;
  int64_t lastFrame = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line needs no newline at its end.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Blank and comment lines are counted too, so the number in an error is the one an editor
    // shows.
    if (++lineNo == 1) continue;  // checked above
    std::vector<std::string> w;
    if (!Split(line, w)) return fail("an unclosed quote or a bad escape");
    if (w.empty()) continue;
    // The compact form's bounds, so that a replay read in one form can be written in the other.
    for (const std::string& word : w)
      if (word.size() > Replay::kMaxText)
        return fail("a word longer than " + std::to_string(Replay::kMaxText) + " bytes");
    const std::string& head = w[0];
    const size_t args = w.size() - 1;
    // A quoted empty word has '\0' here, which is no digit, so it goes on to the header part and
    // is refused there.
    if (head[0] >= '0' && head[0] <= '9') {
      if (!sawFrames) return fail("events come after the 'frames' line");
      ReplayEvent e;
      // Equal frames are allowed, since several events may share one. With 'frames 100' the last
      // valid number is 99.
      if (!Number(head, e.frame) || e.frame < lastFrame || e.frame >= r.frames)
        return fail("'" + head + "' is not a frame from the last event's to frames - 1");
      lastFrame = e.frame;
      if (args < 1) return fail("missing event after the frame number");
      const std::string& name = w[1];
      auto place = [&](ReplayOp op) {
        e.op = op;
        // The count is tested first, so w[2] and w[3] are read only when they exist.
        return args == 3 && FloatWord(w[2], e.position.x) && FloatWord(w[3], e.position.y);
      };
      bool ok = false;
      if (name == "keydown" || name == "keyup" || name == "keydrop") {
        e.op = name == "keydown" ? ReplayOp::KeyPress : name == "keyup" ? ReplayOp::KeyRelease : ReplayOp::KeyDrop;
        // A wrong argument count gives -1 as an unknown name does, without touching w[2].
        e.index = args == 2 ? IndexOf(kKeyNames, w[2]) : -1;
        ok = e.index >= 0;
      } else if (name == "paddown" || name == "padup" || name == "paddrop") {
        e.op = name == "paddown" ? ReplayOp::PadPress : name == "padup" ? ReplayOp::PadRelease : ReplayOp::PadDrop;
        e.index = args == 2 ? IndexOf(kPadNames, w[2]) : -1;
        ok = e.index >= 0;
      } else if (name == "down") {
        ok = place(ReplayOp::PointerDown);
      } else if (name == "up") {
        ok = place(ReplayOp::PointerUp);
      } else if (name == "move") {
        ok = place(ReplayOp::PointerMove);
      } else if (name == "drop") {
        ok = place(ReplayOp::PointerDrop);
      } else if (name == "dt") {
        e.op = ReplayOp::FrameStep;
        ok = args == 2 && FloatWord(w[2], e.dt) && e.dt >= 0.0f;
      } else if (name == "device") {
        e.op = ReplayOp::DeviceChange;
        ok = DeviceFrom(w, 2, e.device);
      } else if (name == "player") {
        e.op = ReplayOp::Player;
        ok = args == 2;
        // An empty id is valid but has to be written as "", or the count above fails.
        if (ok) e.text = w[2];
      } else {
        return fail("unknown event '" + name +
                    "' (keydown, keyup, keydrop, paddown, padup, paddrop, down, up, move, drop, dt, device, player)");
      }
      if (!ok) return fail("bad arguments for " + name);
      r.events.push_back(std::move(e));
      continue;
    }
    if (sawFrames) return fail("'" + head + "' belongs before the 'frames' line");
    bool ok = true;
    if (head == "version" || head == "content" || head == "language" || head == "player" || head == "state") {
      // Tested before w[1] is read; a line given twice overwrites the earlier value.
      ok = args == 1;
      std::string& field = head == "version"    ? r.version
                           : head == "content"  ? r.content
                           : head == "language" ? r.language
                           : head == "player"   ? r.player
                                                : r.state;
      if (ok) field = w[1];
    } else if (head == "seed") {
      ok = args == 1 && Number(w[1], r.seed);
    } else if (head == "device") {
      ok = DeviceFrom(w, 1, r.device);
    } else if (head == "dt") {
      ok = args == 1 && FloatWord(w[1], r.dt) && r.dt >= 0.0f;
    } else if ((head == "pref" || head == "text") && r.prefs.size() >= Replay::kMaxPrefs) {
      // Reached when the list is already full, so the preference that fills it is taken and the
      // next one is refused.
      return fail("more than " + std::to_string(Replay::kMaxPrefs) + " preferences");
    } else if (head == "pref") {
      int v = 0;
      ok = args == 2 && Number(w[2], v);
      if (ok) r.prefs.push_back({w[1], v});
    } else if (head == "text") {
      ok = args == 2;
      if (ok) r.prefs.push_back({w[1], w[2]});
    } else if (head == "score") {
      ok = args == 1 && Number(w[1], r.claimedScore);
      sawScore = true;
    } else if (head == "frames") {
      // Zero frames is a valid count, but then no event line can follow, as its frame would have
      // to be below zero.
      ok = args == 1 && Number(w[1], r.frames) && r.frames >= 0 && r.frames <= Replay::kMaxFrames;
      sawFrames = true;
    } else {
      return fail("unknown line '" + head + "'");
    }
    if (!ok) return fail("bad value for " + head);
  }
  // Only these two lines are required. The others keep the Replay's defaults when absent, such as
  // seed 1, language "en" and a step of 1/60.
  if (!sawScore || !sawFrames) return fail("a replay needs its 'score' and 'frames' lines");
  return r;
}

}  // namespace app
