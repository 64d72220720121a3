/*
 * Checks that a texture's CPU pixels fill its size, then has stb write them in flipped row order.
 */
#include "engine/render/TexturePng.h"

#include "engine/render/Texture.h"
#include "engine/scene/Log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace eng {

bool SavePng(const Texture& texture, const std::string& path, Log& log) {
  const int w = texture.width(), h = texture.height();
  const auto& pixels = texture.pixels();
  // A render texture keeps no CPU pixels, so its empty vector fails here.
  if (pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4u) {
    log.Warning("PNG: '" + texture.name() + "' has no CPU pixels to write to " + path);
    return false;
  }
  // A negative stride walks the rows from the last (top) to the first (bottom).
  const int stride = w * 4;
  // For 2x3 pixels the stride is 8: rows are read from bytes 16, 8 and 0.
  const uint8_t* top = pixels.data() + static_cast<size_t>(h - 1) * static_cast<size_t>(stride);
  if (!stbi_write_png(path.c_str(), w, h, 4, top, -stride)) {
    log.Warning("PNG: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace eng
