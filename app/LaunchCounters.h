#pragma once

namespace eng {
class Engine;
}

namespace app {

// The launch and rate counters as a live game left them. A session that is put away (to watch a
// replay) and built anew would count a launch; writing them back one lower before its scene is
// built lets its start-up count them to where they were.
struct LaunchCounters {
  bool known = false;
  int launches = 0;
  int rates = 0;

  static LaunchCounters Of(eng::Engine& engine);
  // Call once the new session's store is open, before its scene is built (SessionOptions::beforeScene).
  void Restore(eng::Engine& engine) const;
};

}  // namespace app
