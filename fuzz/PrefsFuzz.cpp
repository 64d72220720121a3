// The preferences store opened on a damaged file: whatever the damage, it opens, reads, and a value
// written is read back, in this session and after reopening.
//
// The input is text, one edit per line, applied to a sound store holding a player's progress:
//   OFFSET VALUE    set the byte at OFFSET (decimal) to VALUE (0 to 255)
//   cut SIZE        cut the file to SIZE bytes
//   wal OFFSET VALUE   the same on the journal of an unfinished session
// Lines that do not parse are skipped, so mutated inputs stay meaningful.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A private folder for this process, on memory-backed storage when there is one: every open syncs.
const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path f = base / ("hoplark-prefs-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// The sound store and the journal of a session that was cut off before it folded its writes in.
struct Pristine {
  std::string file, wal;
};

const Pristine& SoundStore() {
  static const Pristine pristine = [] {
    const fs::path path = Folder() / "seed.sqlite";
    eng::Log log;
    log.SetEcho(false);
    {
      auto store = eng::PreferencesStore::Open(path.string(), log);
      store->SetInt("SystemCounter", 3);
      store->SetInt("BestScore", 57);
      store->SetInt("ScoreTotal", 150);
      for (int i = 0; i < 10; ++i) store->SetInt("LevelID_" + std::to_string(i), i == 0 || i == 3);
      store->SetText("Hash", "0123456789abcdef0123456789abcdef");
    }
    Pristine p;
    p.file = ReadBytes(path);
    {
      auto store = eng::PreferencesStore::Open(path.string(), log);
      store->SetInt("ScoreTotal", 151);
      p.wal = ReadBytes(path.string() + "-wal");  // copied while the session is still open
    }
    fs::remove(path);
    return p;
  }();
  return pristine;
}

void Edit(std::string& bytes, long long offset, long long value) {
  if (offset >= 0 && static_cast<size_t>(offset) < bytes.size() && value >= 0 && value <= 255)
    bytes[static_cast<size_t>(offset)] = static_cast<char>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;  // a few edits are enough; long inputs only slow the search down
  const Pristine& pristine = SoundStore();
  std::string file = pristine.file, wal;
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    long long a = 0, b = 0;
    if (first == "cut") {
      if (words >> a && a >= 0 && static_cast<size_t>(a) < file.size()) file.resize(static_cast<size_t>(a));
    } else if (first == "wal") {
      if (wal.empty()) wal = pristine.wal;
      if (words >> a >> b) Edit(wal, a, b);
    } else {
      std::istringstream number(first);
      if (number >> a && words >> b) Edit(file, a, b);
    }
  }

  const fs::path path = Folder() / "prefs.sqlite";
  fs::remove_all(Folder());
  fs::create_directories(Folder());
  WriteBytes(path, file);
  if (!wal.empty()) WriteBytes(path.string() + "-wal", wal);

  eng::Log log;
  log.SetEcho(false);
  {
    auto store = eng::PreferencesStore::Open(path.string(), log);
    (void)store->All();
    (void)store->GetInt("BestScore");
    (void)store->GetText("Hash");
    store->SetInt("FuzzProbe", 12345);
    store->SetText("FuzzText", "caf\xc3");
    if (!store->ReadOnly() && (store->GetInt("FuzzProbe") != 12345 || store->GetText("FuzzText") != "caf\xc3"))
      std::abort();  // a write that does not read back
    if (store->ReadOnly() || store->FilePath().empty()) return 0;
  }
  // Written to the file: there at the next launch, which opens without complaint.
  const size_t before = log.Lines().size();
  auto again = eng::PreferencesStore::Open(path.string(), log);
  if (again->GetInt("FuzzProbe") != 12345 || log.Lines().size() != before) std::abort();
  return 0;
}
