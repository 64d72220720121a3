#include "engine/platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {
namespace {

std::string SizeText(std::size_t bytes) {
  if (bytes % (1024u * 1024u) == 0) return std::to_string(bytes / (1024u * 1024u)) + " MB";
  return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Why a file described by info is refused, or empty when it is a regular file of at most maxBytes.
std::string Refusal(const struct stat& info, std::size_t maxBytes) {
  if (!S_ISREG(info.st_mode)) return S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file";
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes)
    return "is larger than " + SizeText(maxBytes);
  return {};
}

}  // namespace

bool IsRegularFileWithin(const std::string& path, std::string& why, std::size_t maxBytes) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    why = std::strerror(errno);
    return false;
  }
  why = Refusal(info, maxBytes);
  return why.empty();
}

bool ReadRegularFile(const std::string& path, std::string& out, std::string& why, std::size_t maxBytes) {
  out.clear();
  // Non-blocking, so that opening a FIFO with no writer returns at once instead of hanging.
  const Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(file.fd, &info) != 0) {
    why = std::strerror(errno);
    return false;
  }
  why = Refusal(info, maxBytes);
  if (!why.empty()) return false;
  out.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  // The size is only a hint (the file may be growing): read until the end, never beyond the limit.
  while (true) {
    if (done > maxBytes) break;
    if (done == out.size()) out.resize(out.size() + 4096);
    const ssize_t n = read(file.fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      out.clear();
      return false;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done > maxBytes) {
    why = "is larger than " + SizeText(maxBytes);
    out.clear();
    return false;
  }
  out.resize(done);
  return true;
}

}  // namespace eng
