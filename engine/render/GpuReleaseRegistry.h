#pragma once
#include <cstdint>

namespace eng {

// Kinds of GPU object that outlive-safe owners (textures, render textures) hand back.
enum class GpuObjectKind { Texture, Framebuffer };

// Where a dying Texture or RenderTexture sends its GPU objects. Each drawing device (one per GL
// context) registers under a serial; an object whose device is already gone just forgets its
// handle (the context took the object with it). So no GL call ever runs without a live context.
class GpuReleaseRegistry {
 public:
  using Releaser = void (*)(void* device, GpuObjectKind kind, uint32_t handle);

  // Registers a device; returns its serial (never 0). The device must Unregister before it goes.
  static uint32_t Register(void* device, Releaser releaser);
  static void Unregister(uint32_t serial);
  // Hands `handle` to the device with this serial, if it is still alive; otherwise does nothing.
  static void Release(uint32_t serial, GpuObjectKind kind, uint32_t handle);
  // True while the device with this serial is alive.
  static bool IsAlive(uint32_t serial);
};

}  // namespace eng
