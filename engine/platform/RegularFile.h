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
bool ReadRegularFile(const std::string& path, std::string& out, std::string& why,
                     std::size_t maxBytes = kMaxReadBytes);

}  // namespace eng
