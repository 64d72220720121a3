#pragma once
#include <string>

namespace app::web {

// The browser's lasting storage under the preferences store: a folder of the in-memory file
// system that is copied to IndexedDB. The page mounts and loads it before the game starts; the
// store writes through SQLite as on the desktop, and every time SQLite makes a commit durable
// (its sync) a copy to IndexedDB is queued, so a save point's writes reach the browser's disk
// right after the frame that made them. Copies run one after another, each in one IndexedDB
// transaction, and always copy the files as they are between frames: whole commits only.
class BrowserStorage {
 public:
  // Folder the page mounted; the store file lives in it.
  static constexpr const char* kFolder = "/persist";
  static std::string StorePath() { return std::string(kFolder) + "/prefs.sqlite"; }

  // Makes SQLite's default file system report its syncs here. Call once, before the store opens.
  static void Install();
  // Starts a copy to IndexedDB if SQLite synced anything since the last one. Call once per frame.
  static void FlushIfWritten();
  // Starts a copy now, written or not: the page is being hidden and may never run another frame.
  static void FlushNow();
  // Number of copies started so far (tests read it from the page).
  static int flushesStarted();
};

}  // namespace app::web
