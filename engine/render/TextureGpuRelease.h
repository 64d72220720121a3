#pragma once
#include <cstdint>

namespace eng {

// Where a dying Texture sends its GPU copy. The drawing backend that uploaded the texture registers
// itself under a context serial; a texture whose backend is already gone just forgets its handle
// (the GL context took the object with it), so no GL call ever runs without a live context.
class TextureGpuRelease {
 public:
  using Releaser = void (*)(void* owner, uint32_t handle);

  // Registers a backend; returns its serial (never 0). The backend must Unregister before it goes.
  static uint32_t Register(void* owner, Releaser releaser);
  static void Unregister(uint32_t serial);
  // Called by ~Texture: hands `handle` to the backend with this serial, if it is still alive.
  static void Release(uint32_t serial, uint32_t handle);
  // True while the backend with this serial is alive.
  static bool IsAlive(uint32_t serial);
};

}  // namespace eng
