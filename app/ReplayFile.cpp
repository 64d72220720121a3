/*
 * Reads and writes whole replay files, choosing the form by the first bytes when reading and by
 * the name when writing.
 */
#include "app/ReplayFile.h"

#include <fstream>

#include "app/ReplayBinary.h"
#include "app/ReplayText.h"
#include "engine/platform/RegularFile.h"

namespace app {

std::optional<Replay> ParseReplay(std::string_view bytes, std::string& error) {
  if (LooksLikeBinaryReplay(bytes)) return DecodeReplayBinary(bytes, error);
  if (LooksLikeTextReplay(bytes)) return ReplayFromText(bytes, error);
  error = "not a replay";
  return std::nullopt;
}

std::optional<Replay> ReadReplayFile(const std::string& path, std::string& error) {
  std::string bytes, why;
  if (!eng::ReadRegularFile(path, bytes, why)) {
    error = "cannot read replay '" + path + "': " + why;
    return std::nullopt;
  }
  return ParseReplay(bytes, error);
}

bool WriteReplayFile(const std::string& path, const Replay& replay) {
  const bool text = path.size() >= 4 && path.ends_with(".txt");
  // Binary mode keeps the compact form's bytes from being changed by newline translation.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << (text ? ReplayToText(replay) : EncodeReplayBinary(replay));
  // Flushed before the test, so an error in writing the buffered bytes still shows in the result.
  return static_cast<bool>(out.flush());
}

}  // namespace app
