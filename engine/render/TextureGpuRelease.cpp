/*
 * Keeps one list of registered drawing backends and hands a dying texture's GPU handle to the
 * backend whose serial matches. After Unregister a serial finds no entry, so a later Release with
 * it does nothing.
 */
#include "engine/render/TextureGpuRelease.h"

#include <vector>

namespace eng {

namespace {

struct Entry {
  uint32_t serial;
  void* owner;
  TextureGpuRelease::Releaser releaser;
};

// Game logic and drawing share one thread, so a plain list is enough.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

// Starts at 1 because Release takes serial 0 as no backend.
uint32_t nextSerial = 1;

}  // namespace

uint32_t TextureGpuRelease::Register(void* owner, Releaser releaser) {
  const uint32_t serial = nextSerial++;
  Entries().push_back({serial, owner, releaser});
  return serial;
}

void TextureGpuRelease::Unregister(uint32_t serial) {
  auto& entries = Entries();
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (it->serial == serial) {
      // The erase invalidates `it`, so the loop must end here.
      entries.erase(it);
      return;
    }
}

void TextureGpuRelease::Release(uint32_t serial, uint32_t handle) {
  if (serial == 0 || handle == 0) return;
  for (const Entry& e : Entries())
    if (e.serial == serial) {
      e.releaser(e.owner, handle);
      return;
    }
}

bool TextureGpuRelease::IsAlive(uint32_t serial) {
  for (const Entry& e : Entries())
    if (e.serial == serial) return true;
  return false;
}

}  // namespace eng
