#pragma once
#include <cstddef>
#include <string>

namespace eng {

// Largest file the game reads whole (scripts, data files): far above any real one, small enough
// that a wrong path cannot eat the memory.
inline constexpr std::size_t kMaxReadBytes = 16u * 1024u * 1024u;

// Reads the whole file at path into out, but only when it is a regular file (links are followed) of
// at most maxBytes. A device, FIFO, folder or socket is refused without reading or waiting on it.
// False with why filled in ("is not a regular file", "is larger than 16 MB", ...) otherwise.
bool ReadRegularFile(const std::string& path, std::string& out, std::string& why, std::size_t maxBytes = kMaxReadBytes);

// True when path names a regular file (links are followed) of at most maxBytes, without opening it:
// for readers that open the file themselves (FreeType), so that a FIFO cannot hold them up.
// False with why filled in as ReadRegularFile would.
bool IsRegularFileWithin(const std::string& path, std::string& why, std::size_t maxBytes = kMaxReadBytes);

// Replaces the file at path with bytes: written to a new temporary file beside it, flushed to disk,
// then renamed over it, so a crash leaves the old file or the new one, never half of either. Only a
// regular file (or nothing) is replaced: a link, FIFO, folder or device at path is refused without
// being opened, and a link's target is never written. The folder must exist. False with why filled in.
bool WriteRegularFile(const std::string& path, const std::string& bytes, std::string& why);

}  // namespace eng
