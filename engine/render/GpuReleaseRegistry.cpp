#include "engine/render/GpuReleaseRegistry.h"

#include <vector>

namespace eng {

namespace {

struct Entry {
  uint32_t serial;
  void* device;
  GpuReleaseRegistry::Releaser releaser;
};

// Never destroyed: textures held in statics may die after any other static.
// Game logic and drawing share one thread, so a plain list is enough.
std::vector<Entry>& Entries() {
  static auto* entries = new std::vector<Entry>();
  return *entries;
}

uint32_t nextSerial = 1;

}  // namespace

uint32_t GpuReleaseRegistry::Register(void* device, Releaser releaser) {
  const uint32_t serial = nextSerial++;
  Entries().push_back({serial, device, releaser});
  return serial;
}

void GpuReleaseRegistry::Unregister(uint32_t serial) {
  auto& entries = Entries();
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (it->serial == serial) {
      entries.erase(it);
      return;
    }
}

void GpuReleaseRegistry::Release(uint32_t serial, GpuObjectKind kind, uint32_t handle) {
  if (serial == 0 || handle == 0) return;
  for (const Entry& e : Entries())
    if (e.serial == serial) {
      e.releaser(e.device, kind, handle);
      return;
    }
}

bool GpuReleaseRegistry::IsAlive(uint32_t serial) {
  if (serial == 0) return false;
  for (const Entry& e : Entries())
    if (e.serial == serial) return true;
  return false;
}

}  // namespace eng
