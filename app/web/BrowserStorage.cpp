#include "app/web/BrowserStorage.h"

#include <emscripten.h>
#include <sqlite3.h>

namespace app::web {
namespace {

// A thin file system over SQLite's own: identical, except that syncs and deletions (the last
// steps of a commit in rollback-journal mode) mark the storage as written.
sqlite3_vfs g_vfs;
sqlite3_vfs* g_base = nullptr;
sqlite3_io_methods g_methods;
const sqlite3_io_methods* g_baseMethods = nullptr;
bool g_written = false;
int g_flushes = 0;

int WrappedSync(sqlite3_file* file, int flags) {
  g_written = true;
  return g_baseMethods->xSync(file, flags);
}

// A wrapped file is the base file itself with only its methods table swapped, so every call but
// the sync goes straight to the base.
int WrappedOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  const int rc = g_base->xOpen(g_base, name, file, flags, outFlags);
  if (rc != SQLITE_OK || !file->pMethods) return rc;
  if (!g_baseMethods) {
    g_baseMethods = file->pMethods;
    g_methods = *g_baseMethods;
    g_methods.xSync = WrappedSync;
  }
  // Files of another kind of method table (none in practice) keep their own.
  if (file->pMethods == g_baseMethods) file->pMethods = &g_methods;
  return rc;
}

int WrappedDelete(sqlite3_vfs*, const char* name, int syncDir) {
  g_written = true;
  return g_base->xDelete(g_base, name, syncDir);
}

// Copies are chained: one runs at a time, and a request during a copy runs once it ends, so the
// last committed state always reaches IndexedDB.
EM_JS(void, StartCopyToIndexedDb, (), {
  const s = Module.hoplarkStorage || (Module.hoplarkStorage = { busy: false, again: false, copies: 0, errors: 0 });
  const run = () => {
    s.busy = true;
    s.again = false;
    FS.syncfs(false, (error) => {
      s.busy = false;
      s.copies++;
      if (error) {
        s.errors++;
        console.warn("Preferences: copying the store to the browser's storage failed: " + error);
      }
      if (s.again) run();
    });
  };
  if (s.busy) s.again = true; else run();
});

}  // namespace

void BrowserStorage::Install() {
  if (g_base) return;
  g_base = sqlite3_vfs_find(nullptr);
  if (!g_base) return;
  g_vfs = *g_base;
  g_vfs.zName = "hoplark-browser";
  g_vfs.xOpen = WrappedOpen;
  g_vfs.xDelete = WrappedDelete;
  g_vfs.szOsFile = g_base->szOsFile;
  sqlite3_vfs_register(&g_vfs, 1);
}

void BrowserStorage::FlushIfWritten() {
  if (!g_written) return;
  g_written = false;
  ++g_flushes;
  StartCopyToIndexedDb();
}

void BrowserStorage::FlushNow() {
  g_written = false;
  ++g_flushes;
  StartCopyToIndexedDb();
}

int BrowserStorage::flushesStarted() { return g_flushes; }

}  // namespace app::web
