#include "engine/platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

bool WriteRegularFile(const std::string& path, const std::string& bytes, std::string& why) {
  struct stat info {};
  mode_t mode = 0644;
  if (lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      why = "is a link, not a file";
      return false;
    }
    why = Refusal(info, static_cast<std::size_t>(-1));
    if (!why.empty()) return false;
    mode = info.st_mode & 07777;  // keep the permissions the player gave it
  } else if (errno != ENOENT) {
    why = std::strerror(errno);
    return false;
  }
  std::string temp = path + ".XXXXXX";
  Descriptor file{mkostemp(temp.data(), O_CLOEXEC)};
  if (file.fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const auto fail = [&](int error) {
    why = std::strerror(error);
    unlink(temp.c_str());
    return false;
  };
  if (fchmod(file.fd, mode) != 0) return fail(errno);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    done += static_cast<std::size_t>(n);
  }
  if (fsync(file.fd) != 0) return fail(errno);
  // rename replaces whatever stands at path now without following it, even if it changed since.
  if (rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
  return true;
}

}  // namespace eng
