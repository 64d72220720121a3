#pragma once
#include <string>

namespace eng {

// The first of "<path>.damaged-<unixTime>", "<path>.damaged-<unixTime>-2", ... that is free together
// with its "-wal" and "-journal" companions, so that no earlier copy is ever overwritten.
std::string FreeAsideName(const std::string& path, long long unixTime);

// Where MoveAside put a file; asideName is empty when nothing was moved.
struct AsideResult {
  std::string asideName;
  std::string error;  // empty on success
};

// Moves the file (or whatever sits) at path to a free aside name, together with the SQLite journal that
// belongs to it, and drops its stale shared-memory index. A journal left behind would be replayed
// into the next store created at path, so failing to move it is an error too.
AsideResult MoveAside(const std::string& path);

// True when something (file, folder, link) sits at path.
bool PathExists(const std::string& path);

// True when path is a folder, or a link to one.
bool IsFolder(const std::string& path);

// Creates the folders above path; false with error filled in when that fails.
bool CreateParentFolders(const std::string& path, std::string& error);

// Flushes the entries of the folder that holds path, so a file just created or renamed there
// survives a power cut. Best effort: some file systems refuse to sync folders.
void SyncParentFolder(const std::string& path);

}  // namespace eng
