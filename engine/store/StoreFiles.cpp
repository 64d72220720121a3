/*
 * Sets a store file aside together with its SQLite companions, and creates or syncs the folder
 * that holds a store. MoveAside picks a free name, renames the main file, then its journals, and
 * syncs the folder last so that the renames reach the disk. File system errors are reported
 * through results and error texts rather than exceptions.
 */
#include "engine/store/StoreFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

namespace {

fs::path ParentFolder(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  // A bare file name has no parent part, so it stands for the current folder.
  return parent.empty() ? fs::path(".") : parent;
}

// Moves one SQLite companion file along with its database; a missing companion is fine.
bool MoveCompanion(const std::string& from, const std::string& to, std::string& error) {
  if (!PathExists(from)) return true;
  std::error_code code;
  fs::rename(from, to, code);
  if (!code) return true;
  error = "could not move " + from + ": " + code.message();
  return false;
}

}  // namespace

bool PathExists(const std::string& path) {
  std::error_code code;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // present.
  return fs::symlink_status(path, code).type() != fs::file_type::not_found && !code;
}

bool IsFolder(const std::string& path) {
  std::error_code code;
  return fs::is_directory(path, code);
}

std::string FreeAsideName(const std::string& path, long long unixTime) {
  const std::string base = path + ".damaged-" + std::to_string(unixTime);
  for (int attempt = 1;; ++attempt) {
    std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (!PathExists(name) && !PathExists(name + "-wal") && !PathExists(name + "-journal")) return name;
  }
}

AsideResult MoveAside(const std::string& path) {
  AsideResult result;
  const std::string name = FreeAsideName(path, static_cast<long long>(std::time(nullptr)));
  std::error_code code;
  fs::rename(path, name, code);
  // Nothing has moved at this point: asideName stays empty and the companions stay beside their
  // database.
  if (code) {
    result.error = code.message();
    return result;
  }
  // Set before the companions are tried, so a result can carry both a name and an error when only
  // the main file moved.
  result.asideName = name;
  if (MoveCompanion(path + "-wal", name + "-wal", result.error))
    MoveCompanion(path + "-journal", name + "-journal", result.error);
  // The shared-memory index is rebuilt from the journal whenever it is missing.
  fs::remove(path + "-shm", code);
  SyncParentFolder(path);
  return result;
}

bool CreateParentFolders(const std::string& path, std::string& error) {
  std::error_code code;
  const fs::path parent = ParentFolder(path);
  fs::create_directories(parent, code);
  if (code) {
    error = "could not create the folder " + parent.string() + ": " + code.message();
    return false;
  }
  return true;
}

void SyncParentFolder(const std::string& path) {
  const int folder = open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  fsync(folder);
  close(folder);
}

}  // namespace eng
