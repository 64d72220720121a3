/*
 * Turns script text into input events ordered by frame, or gives up at the first line it cannot
 * read. Each line loses its comment, is split into words and is then checked from left to right:
 * frame number, event name, arguments. Lines with nothing left are skipped but still counted, so
 * the number in an error matches the text. Key and button names are checked here, while a scene
 * path is taken as written and looked up only when its event is played.
 */
#include "app/Script.h"

#include "engine/input/PadBinding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace app {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole word must be a number: "12px" stops at the 'p' and is refused. from_chars also reads
// "inf" and "nan", so the result must be finite as well.
bool ParseFloat(const std::string& s, float& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::optional<std::vector<ScriptEvent>> ParseScript(const std::string& text, std::string& error) {
  std::vector<ScriptEvent> events;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Returns nullopt, so `return fail(...)` both fills in the error and ends the parse.
  auto fail = [&](const std::string& message) {
    error = "script:" + std::to_string(lineNo) + ": " + message;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    const auto hash = raw.find('#');
    const std::vector<std::string> w = Words(hash == std::string::npos ? raw : raw.substr(0, hash));
    if (w.empty()) continue;
    ScriptEvent e;
    e.line = lineNo;
    {
      const std::string& f = w[0];
      // A number too large for 64 bits ends here through `ec`; "-1" parses and is refused by its
      // sign.
      auto [ptr, ec] = std::from_chars(f.data(), f.data() + f.size(), e.frame);
      if (ec != std::errc() || ptr != f.data() + f.size() || e.frame < 0)
        return fail("'" + f + "' is not a frame number (a whole number from 0 up)");
      if (e.frame > kLastScriptFrame)
        return fail("frame " + f + " lies beyond the last frame a script may use (" + std::to_string(kLastScriptFrame) +
                    ")");
    }
    if (w.size() < 2) return fail("missing event after the frame number");
    const std::string& name = w[1];
    const size_t args = w.size() - 2;
    // The arguments start at w[2]: "10 tap 5 6" has four words, so args is 2. Without arguments
    // the position stays empty, which the player turns into the screen centre; one or three
    // arguments are refused.
    auto readPosition = [&](bool required) -> bool {
      if (args == 0 && !required) return true;
      if (args != 2) return false;
      eng::Vec2 p;
      if (!ParseFloat(w[2], p.x) || !ParseFloat(w[3], p.y)) return false;
      e.position = p;
      return true;
    };
    if (name == "tap" || name == "down" || name == "up") {
      e.action = name == "tap" ? ScriptAction::Tap : (name == "down" ? ScriptAction::Down : ScriptAction::Up);
      if (!readPosition(false)) return fail(name + " takes no arguments or X Y in pixels");
    } else if (name == "move") {
      e.action = ScriptAction::Move;
      if (!readPosition(true)) return fail("move takes X Y in pixels");
    } else if (name == "key") {
      e.action = ScriptAction::Key;
      if (args != 1 || (w[2] != "space" && w[2] != "enter" && w[2] != "escape" && w[2] != "p"))
        return fail("key takes one of space, enter, escape, p");
      e.argument = w[2];
    } else if (name == "click") {
      e.action = ScriptAction::Click;
      if (args != 1) return fail("click takes one scene path, such as Canvas/Score");
      e.argument = w[2];
    } else if (name == "pad") {
      e.action = ScriptAction::Pad;
      if (args != 1 || !eng::PadButtonNamed(w[2]))
        return fail("pad takes one of a, b, x, y, start, back, up, down, left, right");
      e.argument = w[2];
    } else if (name == "quit") {
      e.action = ScriptAction::Quit;
      if (args != 0) return fail("quit takes no arguments");
    } else {
      return fail("unknown event '" + name + "' (tap, down, up, move, key, click, pad, quit)");
    }
    events.push_back(std::move(e));
  }
  // The player walks the list forward only, so frames must ascend. The sort is stable so that a "5
  // down" written before "5 up" stays before it.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return events;
}

}  // namespace app
